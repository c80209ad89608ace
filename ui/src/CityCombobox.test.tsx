import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CityCombobox } from './CityCombobox';
import { invoke } from './invoke';
import { deferred, type Deferred } from './testing/deferred';
import { MOS, MOSCOW, MOSCOW_US } from './testing/fixtures';
import type { PlaceResult } from './types';

vi.mock('./invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

// The picker as the form holds it: the text and the picked city live outside.
function Harness({ onSelect }: { onSelect?: (p: PlaceResult) => void }) {
  const [text, setText] = useState('');
  const [selected, setSelected] = useState<PlaceResult | null>(null);
  return (
    <CityCombobox
      text={text}
      selected={selected}
      onText={(t) => {
        setText(t);
        setSelected(null);
      }}
      onSelect={(p) => {
        onSelect?.(p);
        setSelected(p);
        setText(p.name);
      }}
    />
  );
}

let answers: Deferred<unknown>[];

beforeEach(() => {
  vi.useFakeTimers();
  answers = [];
  invokeMock.mockImplementation(() => {
    const d = deferred<unknown>();
    answers.push(d);
    return d.promise as Promise<never>;
  });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const field = () => screen.getByRole('combobox');
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const wait = (ms: number) => act(async () => { vi.advanceTimersByTime(ms); });
const answer = (i: number, value: unknown) => act(async () => { answers[i].resolve(value); });
const fail = (i: number, reason: unknown) => act(async () => { answers[i].reject(reason); });
const options = () => screen.queryAllByRole('option').map((o) => o.textContent);

describe('CityCombobox', () => {
  it('sends one search 120 ms after the last edit, with the text as typed', async () => {
    render(<Harness />);
    fireEvent.focus(field());
    type('м');
    await wait(50);
    type('мо');
    await wait(119);
    type('мос ');
    await wait(119);
    expect(invokeMock).not.toHaveBeenCalled();
    await wait(1);
    expect(invokeMock).toHaveBeenCalledTimes(1);
    expect(invokeMock).toHaveBeenCalledWith('search_places', { query: 'мос ' });
  });

  it.each(['м', ' м ', '', '   '])('sends nothing for %j and shows no list', async (text) => {
    render(<Harness />);
    fireEvent.focus(field());
    type('мо');
    type(text);
    await wait(1000);
    expect(invokeMock).not.toHaveBeenCalled();
    expect(screen.getByRole('listbox', { hidden: true })).not.toBeVisible();
    expect(field().getAttribute('aria-expanded')).toBe('false');
  });

  it('shows only the answer to the current text, whatever order answers arrive in', async () => {
    render(<Harness />);
    fireEvent.focus(field());
    type('мо');
    await wait(120);
    type('мос');
    await wait(120);
    expect(invokeMock).toHaveBeenCalledTimes(2);
    await answer(1, [MOS, MOSCOW]);
    await answer(0, [MOSCOW_US]);
    expect(options()).toEqual(['МосГалисия, Испания', 'МоскваРоссия']);
    // An answer for a text that was edited away before it came is dropped.
    type('моск');
    await answer(1, [MOSCOW_US]);
    await fail(0, 'late');
    expect(screen.getByRole('listbox', { hidden: true })).not.toBeVisible();
  });

  it('ties the field to the list and the active item', async () => {
    render(<Harness />);
    fireEvent.focus(field());
    type('мос');
    await wait(120);
    expect(field().getAttribute('aria-expanded')).toBe('false');
    await answer(0, [MOS, MOSCOW, MOSCOW_US]);
    const list = screen.getByRole('listbox');
    expect(field().getAttribute('aria-expanded')).toBe('true');
    expect(field().getAttribute('aria-controls')).toBe(list.id);
    const items = screen.getAllByRole('option');
    expect(items.map((o) => o.id)).toEqual([0, 1, 2].map((i) => `${list.id}-${i}`));
    expect(field().getAttribute('aria-activedescendant')).toBe(items[0].id);
    expect(items[0].getAttribute('aria-selected')).toBe('true');
    expect(items[1].getAttribute('aria-selected')).toBe('false');
    fireEvent.mouseEnter(items[2]);
    expect(field().getAttribute('aria-activedescendant')).toBe(items[2].id);
  });

  it('moves with the arrows, wrapping at both ends, and picks with Enter without submitting', async () => {
    const picked: PlaceResult[] = [];
    const submit = vi.fn((e: Event) => e.preventDefault());
    render(
      <form onSubmit={(e) => submit(e.nativeEvent)}>
        <Harness onSelect={(p) => picked.push(p)} />
      </form>,
    );
    fireEvent.focus(field());
    type('мос');
    await wait(120);
    await answer(0, [MOS, MOSCOW, MOSCOW_US]);
    const active = () => field().getAttribute('aria-activedescendant');
    const ids = screen.getAllByRole('option').map((o) => o.id);

    expect(fireEvent.keyDown(field(), { key: 'ArrowUp' })).toBe(false);
    expect(active()).toBe(ids[2]);
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(active()).toBe(ids[0]);
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(active()).toBe(ids[1]);

    // false: the default action (the form's submission) was suppressed.
    expect(fireEvent.keyDown(field(), { key: 'Enter' })).toBe(false);
    expect(picked).toEqual([MOSCOW]);
    expect(submit).not.toHaveBeenCalled();
    expect(field()).toHaveProperty('value', 'Москва');
    expect(screen.getByRole('listbox', { hidden: true })).not.toBeVisible();
    expect(screen.getByText('Россия')).toBeVisible();
    // A picked city is not searched for.
    await wait(1000);
    expect(invokeMock).toHaveBeenCalledTimes(1);
    // With no list shown, Enter keeps its default action.
    expect(fireEvent.keyDown(field(), { key: 'Enter' })).toBe(true);
  });

  it('picks on a mouse press before the field loses focus', async () => {
    const picked: PlaceResult[] = [];
    render(<Harness onSelect={(p) => picked.push(p)} />);
    fireEvent.focus(field());
    type('мос');
    await wait(120);
    await answer(0, [MOS, MOSCOW]);
    const press = fireEvent.mouseDown(screen.getAllByRole('option')[1]);
    expect(press).toBe(false);
    expect(picked).toEqual([MOSCOW]);
  });

  it('drops the picked city on an edit and searches again', async () => {
    render(<Harness />);
    fireEvent.focus(field());
    type('мос');
    await wait(120);
    await answer(0, [MOSCOW]);
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(screen.getByText('Россия')).toBeVisible();
    type('Москв');
    expect(screen.queryByText('Россия')).toBeNull();
    await wait(120);
    expect(invokeMock).toHaveBeenLastCalledWith('search_places', { query: 'Москв' });
  });

  it.each([
    ['an empty answer', (i: number) => answer(i, [])],
    ['a failed search', (i: number) => fail(i, 'boom')],
  ])('shows the not-found line for %s', async (_, outcome) => {
    render(<Harness />);
    fireEvent.focus(field());
    type('ххх');
    await wait(120);
    await outcome(0);
    expect(screen.getByRole('listbox')).toBeVisible();
    expect(options()).toEqual(['Не найдено. Введите координаты вручную.']);
    expect(field().getAttribute('aria-activedescendant')).toBeNull();
    // Arrows and Enter do nothing with no item to pick.
    expect(fireEvent.keyDown(field(), { key: 'Enter' })).toBe(true);
  });

  it('hides the list on Escape and on blur, and shows it again after typing', async () => {
    render(<Harness />);
    fireEvent.focus(field());
    type('мос');
    await wait(120);
    await answer(0, [MOS]);
    // Escape used on the list is not left for the page (the update card) as well.
    expect(fireEvent.keyDown(field(), { key: 'Escape' })).toBe(false);
    expect(screen.getByRole('listbox', { hidden: true })).not.toBeVisible();
    expect(fireEvent.keyDown(field(), { key: 'Escape' })).toBe(true);
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(fireEvent.keyDown(field(), { key: 'Enter' })).toBe(true);
    type('мос');
    type('мо');
    expect(screen.getByRole('listbox', { hidden: true })).not.toBeVisible();
    await wait(120);
    await answer(1, [MOSCOW]);
    expect(options()).toEqual(['МоскваРоссия']);
    fireEvent.blur(field());
    expect(screen.getByRole('listbox', { hidden: true })).not.toBeVisible();
    fireEvent.focus(field());
    expect(screen.getByRole('listbox')).toBeVisible();
  });
});
