import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, type Deferred } from './testing/deferred';
import { nextLocalMidnight, progressText, UpdateNotifier } from './UpdateNotifier';
import type { DownloadEvent, Update, Updater } from './updater';

const DAY = 86_400_000;
const NO_NETWORK = 'Не удалось проверить обновления. Проверьте подключение к интернету и попробуйте ещё раз.';

// An updater whose every operation the test settles by hand.
class FakeUpdater implements Updater {
  checks: Array<{ timeout: number; answer: Deferred<Update | null> }> = [];
  downloads: Array<{ update: Update; onEvent: (e: DownloadEvent) => void; timeout: number; answer: Deferred<void> }> = [];
  installs: Array<Deferred<void>> = [];
  restarts: Array<Deferred<void>> = [];
  closed: Update[] = [];

  check = vi.fn((timeout: number) => {
    const answer = deferred<Update | null>();
    this.checks.push({ timeout, answer });
    return answer.promise;
  });
  download = vi.fn((update: Update, onEvent: (e: DownloadEvent) => void, timeout: number) => {
    const answer = deferred<void>();
    this.downloads.push({ update, onEvent, timeout, answer });
    return answer.promise;
  });
  install = vi.fn(() => {
    const answer = deferred<void>();
    this.installs.push(answer);
    return answer.promise;
  });
  close = vi.fn(async (update: Update) => {
    this.closed.push(update);
  });
  restart = vi.fn(() => {
    const answer = deferred<void>();
    this.restarts.push(answer);
    return answer.promise;
  });
}

const release = (version: string, body = ''): Update => ({ rid: Number(version.replace(/\D/g, '')), version, body });

let updater: FakeUpdater;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 5, 10, 12, 0, 0));
  localStorage.clear();
  updater = new FakeUpdater();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const wait = (ms: number) => act(async () => { vi.advanceTimersByTime(ms); });
const settle = (d: Deferred<any>, value?: unknown, failed = false) =>
  act(async () => { if (failed) d.reject(value); else d.resolve(value); });
const checkButton = () => screen.getByRole('button', { name: 'Проверить обновления' });
const card = () => screen.queryByRole('status');
const buttons = () => [...(card()?.querySelectorAll('button') ?? [])].map((b) => b.textContent);
const press = (name: string) => act(async () => { fireEvent.click(screen.getByRole('button', { name })); });

async function offerUpdate(version = '0.5.0', body = '') {
  render(<UpdateNotifier updater={updater} />);
  await wait(1000);
  await settle(updater.checks[0].answer, release(version, body));
}

describe('UpdateNotifier schedule', () => {
  it('checks one second after start and then every 24 hours, with a 15 s time-out', async () => {
    render(<UpdateNotifier updater={updater} />);
    await wait(999);
    expect(updater.check).not.toHaveBeenCalled();
    await wait(1);
    expect(updater.check).toHaveBeenCalledTimes(1);
    expect(updater.checks[0].timeout).toBe(15_000);
    await settle(updater.checks[0].answer, null);
    expect(card()).toBeNull();
    await wait(DAY - 1001);
    expect(updater.check).toHaveBeenCalledTimes(1);
    await wait(1);
    expect(updater.check).toHaveBeenCalledTimes(2);
  });

  it('skips automatic checks while a reminder lies ahead, without making them up', async () => {
    localStorage.setItem('updateReminder', String(Date.now() + 2 * 3_600_000));
    render(<UpdateNotifier updater={updater} />);
    await wait(DAY - 1);
    expect(updater.check).not.toHaveBeenCalled();
    await wait(1);
    expect(updater.check).toHaveBeenCalledTimes(1);
  });

  it.each(['', 'soon', '-5', '1e20x'])('takes an unreadable reminder %j as none', async (text) => {
    localStorage.setItem('updateReminder', text);
    render(<UpdateNotifier updater={updater} />);
    await wait(1000);
    expect(updater.check).toHaveBeenCalledTimes(1);
  });

  it('stores the next local midnight on "Позже" at 23:59 and checks again on the next tick', async () => {
    vi.setSystemTime(new Date(2026, 5, 10, 23, 58, 59));
    await offerUpdate();
    expect(card()).toHaveTextContent('Доступна новая версия 0.5.0');
    expect(buttons()).toEqual(['Обновить', 'Позже']);
    await press('Позже');
    expect(Number(localStorage.getItem('updateReminder'))).toBe(new Date(2026, 5, 11, 0, 0, 0).getTime());
    expect(Number(localStorage.getItem('updateReminder')) - Date.now()).toBe(60_000);
    expect(updater.closed.map((u) => u.version)).toEqual(['0.5.0']);
    expect(card()).toBeNull();
    await wait(DAY - 1000);
    expect(updater.check).toHaveBeenCalledTimes(2);
  });

  it('finds the next local midnight across a month end', () => {
    expect(nextLocalMidnight(new Date(2026, 0, 31, 0, 0, 0).getTime())).toBe(new Date(2026, 1, 1).getTime());
    expect(nextLocalMidnight(new Date(2026, 11, 31, 23, 59, 59, 999).getTime())).toBe(new Date(2027, 0, 1).getTime());
  });
});

describe('UpdateNotifier checks', () => {
  it('reports "no update" on a manual check and skips automatic checks until the card is closed', async () => {
    render(<UpdateNotifier updater={updater} />);
    await wait(1000);
    await settle(updater.checks[0].answer, null);
    await press('Проверить обновления');
    expect(card()).toHaveTextContent('Проверяем обновления…');
    expect(checkButton()).toBeDisabled();
    expect(buttons()).toEqual([]);
    await settle(updater.checks[1].answer, null);
    expect(card()).toHaveTextContent(/^У вас последняя версия\.Закрыть$/);
    expect(checkButton()).toBeEnabled();
    await wait(DAY);
    expect(updater.check).toHaveBeenCalledTimes(2);
    await press('Закрыть');
    expect(card()).toBeNull();
    expect(localStorage.getItem('updateReminder')).toBeNull();
    await wait(DAY);
    expect(updater.check).toHaveBeenCalledTimes(3);
  });

  it('shows nothing when an automatic check fails', async () => {
    render(<UpdateNotifier updater={updater} />);
    await wait(1000);
    await settle(updater.checks[0].answer, new Error('offline'), true);
    expect(card()).toBeNull();
    expect(checkButton()).toBeEnabled();
  });

  it('reports a failed manual check with "Закрыть", or beside an update still held', async () => {
    render(<UpdateNotifier updater={updater} />);
    await press('Проверить обновления');
    await settle(updater.checks[0].answer, 'timeout', true);
    expect(card()).toHaveTextContent(NO_NETWORK);
    expect(buttons()).toEqual(['Закрыть']);
    await press('Закрыть');
    await press('Проверить обновления');
    await settle(updater.checks[1].answer, release('0.5.0'));
    await press('Проверить обновления');
    await settle(updater.checks[2].answer, 'manifest', true);
    expect(card()).toHaveTextContent(`Доступна новая версия 0.5.0${NO_NETWORK}`);
    expect(buttons()).toEqual(['Обновить', 'Позже']);
  });

  it('joins a running automatic check instead of starting a second one', async () => {
    render(<UpdateNotifier updater={updater} />);
    await wait(1000);
    await press('Проверить обновления');
    expect(updater.check).toHaveBeenCalledTimes(1);
    expect(card()).toHaveTextContent('Проверяем обновления…');
    await settle(updater.checks[0].answer, null);
    expect(card()).toHaveTextContent('У вас последняя версия.');
    // The next press starts a check of its own.
    await press('Закрыть');
    await press('Проверить обновления');
    expect(updater.check).toHaveBeenCalledTimes(2);
  });

  it('offers the update that a joined automatic check found, and checks no more while it is held', async () => {
    render(<UpdateNotifier updater={updater} />);
    await wait(1000);
    await press('Проверить обновления');
    await settle(updater.checks[0].answer, release('0.5.0'));
    expect(card()).toHaveTextContent(/^Доступна новая версия 0\.5\.0ОбновитьПозже$/);
    expect(updater.closed).toEqual([]);
    expect(checkButton()).toBeEnabled();
    await wait(3 * DAY);
    expect(updater.check).toHaveBeenCalledTimes(1);
  });

  it('keeps an update found by a shared check and releases the one held before', async () => {
    render(<UpdateNotifier updater={updater} />);
    await press('Проверить обновления');
    await settle(updater.checks[0].answer, release('0.5.0'));
    await press('Проверить обновления');
    await settle(updater.checks[1].answer, release('0.6.0', 'Исправления:\n— быстрее'));
    expect(updater.closed.map((u) => u.version)).toEqual(['0.5.0']);
    expect(card()).toHaveTextContent('Доступна новая версия 0.6.0');
    expect(card()!.querySelector('.update-notes')!.textContent).toBe('Исправления:\n— быстрее');
  });
});

describe('UpdateNotifier download and install', () => {
  it.each([
    [undefined, 'Загружено 3.4 МБ'],
    [0, 'Загружено 3.4 МБ'],
    [10_000_000, 'Загружено 35%'],
  ])('with size %j shows %j after 3,565,158 bytes', async (contentLength, text) => {
    await offerUpdate();
    await press('Обновить');
    expect(checkButton()).toBeDisabled();
    const download = updater.downloads[0];
    expect(download.timeout).toBe(600_000);
    await act(async () => {
      download.onEvent({ event: 'Started', data: contentLength === undefined ? {} : { contentLength } });
      download.onEvent({ event: 'Progress', data: { chunkLength: 3_000_000 } });
      download.onEvent({ event: 'Progress', data: { chunkLength: 565_158 } });
    });
    expect(card()).toHaveTextContent(text);
    const bar = card()!.querySelector('progress')!;
    if (contentLength) {
      expect(bar.getAttribute('max')).toBe('10000000');
      expect(bar.getAttribute('value')).toBe('3565158');
    } else {
      expect(bar.getAttribute('max')).toBe('1');
      expect(bar.hasAttribute('value')).toBe(false);
    }
    expect(buttons()).toEqual([]);
  });

  it('offers the update again after a failed download', async () => {
    await offerUpdate();
    await press('Обновить');
    await settle(updater.downloads[0].answer, 'bad signature', true);
    expect(card()).toHaveTextContent('Не удалось скачать или проверить обновление. Попробуйте ещё раз.');
    expect(buttons()).toEqual(['Обновить', 'Позже']);
    await press('Обновить');
    expect(updater.downloads).toHaveLength(2);
    expect(card()).not.toHaveTextContent('Не удалось');
  });

  it('installs and restarts after the download', async () => {
    await offerUpdate();
    await press('Обновить');
    await settle(updater.downloads[0].answer);
    expect(card()).toHaveTextContent('Обновление загружено. При перезапуске введённые данные не сохранятся.');
    expect(buttons()).toEqual(['Перезапустить']);
    await press('Перезапустить');
    expect(card()).toHaveTextContent('Устанавливаем обновление…');
    expect(buttons()).toEqual([]);
    await settle(updater.installs[0]);
    expect(updater.restart).toHaveBeenCalledTimes(1);
  });

  it('offers the update again when the install fails', async () => {
    await offerUpdate();
    await press('Обновить');
    await settle(updater.downloads[0].answer);
    await press('Перезапустить');
    await settle(updater.installs[0], 'denied', true);
    expect(card()).toHaveTextContent('Не удалось установить обновление. Попробуйте загрузить его снова.');
    expect(buttons()).toEqual(['Обновить', 'Позже']);
    expect(updater.restart).not.toHaveBeenCalled();
  });

  it('asks for a manual restart when the restart fails', async () => {
    await offerUpdate();
    await press('Обновить');
    await settle(updater.downloads[0].answer);
    await press('Перезапустить');
    await settle(updater.installs[0]);
    await settle(updater.restarts[0], 'no', true);
    expect(card()).toHaveTextContent(/^Обновление установлено\. Закройте и снова откройте программу\.Закрыть$/);
    expect(checkButton()).toBeEnabled();
  });
});

describe('progressText', () => {
  it.each([
    [0, null, 'Загружено 0.0 МБ'],
    [3_565_158, null, 'Загружено 3.4 МБ'],
    [1_048_576, 0, 'Загружено 1.0 МБ'],
    [3_565_158, 10_000_000, 'Загружено 35%'],
    [9_999_999, 10_000_000, 'Загружено 99%'],
    [10_000_000, 10_000_000, 'Загружено 100%'],
  ])('%d of %j bytes reads %j', (downloaded, total, text) => {
    expect(progressText(downloaded, total)).toBe(text);
  });
});

describe('UpdateNotifier keyboard', () => {
  async function noUpdateCard() {
    render(<UpdateNotifier updater={updater} />);
    await wait(1000);
    await settle(updater.checks[0].answer, null);
    await press('Проверить обновления');
    await settle(updater.checks[1].answer, null);
    expect(buttons()).toEqual(['Закрыть']);
  }

  it('returns focus to the update button after "Закрыть"', async () => {
    await noUpdateCard();
    screen.getByRole('button', { name: 'Закрыть' }).focus();
    await press('Закрыть');
    expect(card()).toBeNull();
    expect(checkButton()).toHaveFocus();
  });

  it('closes the card on Escape as "Позже" would, storing the reminder', async () => {
    await offerUpdate();
    await act(async () => { fireEvent.keyDown(document.body, { key: 'Escape' }); });
    expect(card()).toBeNull();
    expect(localStorage.getItem('updateReminder')).toBe(String(nextLocalMidnight(Date.now())));
    expect(checkButton()).toHaveFocus();
  });

  it('keeps the card on an Escape that something inside the page already used, and while downloading', async () => {
    await offerUpdate();
    const used = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    used.preventDefault();
    await act(async () => { document.body.dispatchEvent(used); });
    expect(card()).not.toBeNull();
    await press('Обновить');
    await act(async () => { fireEvent.keyDown(document.body, { key: 'Escape' }); });
    expect(card()).toHaveTextContent('Загружено');
  });
});

