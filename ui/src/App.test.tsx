import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { invoke } from './invoke';
import { deferred, type Deferred } from './testing/deferred';
import { MOSCOW, natalResponse } from './testing/fixtures';

vi.mock('./invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

interface Call {
  cmd: string;
  args: Record<string, unknown>;
  answer: Deferred<unknown>;
}
let calls: Call[];
const chartCalls = () => calls.filter((c) => c.cmd === 'natal_chart');

beforeEach(() => {
  vi.useFakeTimers();
  calls = [];
  invokeMock.mockImplementation((cmd, args) => {
    const answer = deferred<unknown>();
    calls.push({ cmd, args, answer });
    return answer.promise as Promise<never>;
  });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const change = (label: string, value: string) => fireEvent.change(input(label), { target: { value } });
const submit = () => fireEvent.submit(screen.getByRole('button', { name: /Построить карту|Считаю…/ }).closest('form')!);
const settle = (call: Call, outcome: { answer?: unknown; failure?: unknown }) =>
  act(async () => {
    if ('failure' in outcome) call.answer.reject(outcome.failure);
    else call.answer.resolve(outcome.answer);
  });
const button = () => screen.getByRole('button', { name: /Построить карту|Считаю…/ });
const errorLine = () => screen.queryByRole('alert');
const cityField = () => screen.getByRole('combobox', { name: 'Город рождения' });

function fillManual(lat: string, lon: string, offset: string) {
  change('Дата рождения', '2000-01-01');
  change('Местное время', '12:00');
  fireEvent.click(screen.getByLabelText('Ввести координаты вручную'));
  change('Место', 'Дача');
  change('Широта', lat);
  change('Долгота', lon);
  change('Смещение от UTC, часы', offset);
}

async function pickMoscow() {
  const field = cityField();
  fireEvent.focus(field);
  fireEvent.change(field, { target: { value: 'москва' } });
  await act(async () => { vi.advanceTimersByTime(120); });
  const search = calls.find((c) => c.cmd === 'search_places')!;
  expect(search.args).toEqual({ query: 'москва' });
  await settle(search, { answer: [MOSCOW] });
  fireEvent.keyDown(field, { key: 'Enter' });
}

describe('App form', () => {
  it('starts empty in city mode with the default options', () => {
    render(<App />);
    expect(screen.getByRole('heading', { name: 'Натальная карта' })).toBeInTheDocument();
    expect(input('Имя')).toHaveAttribute('placeholder', 'Необязательно');
    expect(input('Дата рождения')).toHaveAttribute('min', '1800-01-01');
    expect(input('Дата рождения')).toHaveAttribute('max', '2200-12-31');
    expect(input('Дата рождения')).toBeRequired();
    expect(input('Местное время')).toBeRequired();
    expect(cityField()).toHaveAccessibleName('Город рождения');
    expect(screen.queryByLabelText('Широта')).toBeNull();
    const houses = screen.getByLabelText('Дома') as HTMLSelectElement;
    const themes = screen.getByLabelText('Оформление') as HTMLSelectElement;
    expect(houses.value).toBe('placidus');
    expect([...houses.options].map((o) => [o.value, o.text])).toEqual([['placidus', 'Плацидус'], ['koch', 'Кох']]);
    expect(themes.value).toBe('tellavor');
    expect([...themes.options].map((o) => [o.value, o.text])).toEqual([
      ['tellavor', 'Tellavor'], ['iris', 'Iris'], ['eclipse', 'Eclipse'],
      ['classic', 'Classic'], ['slate', 'Slate'], ['ink', 'Ink'],
    ]);
    expect(screen.getByText('Введите данные рождения, и здесь появится карта.')).toBeInTheDocument();
    expect(errorLine()).toBeNull();
  });

  it('asks for a city from the list when none is picked', async () => {
    render(<App />);
    fireEvent.change(cityField(), { target: { value: 'Москва' } });
    submit();
    expect(errorLine()).toHaveTextContent(/^Выберите город из списка\.$/);
    expect(chartCalls()).toHaveLength(0);
  });

  it('sends the picked city with all eleven keys', async () => {
    render(<App />);
    change('Имя', '  Анна ');
    change('Дата рождения', '2000-01-01');
    change('Местное время', '12:00');
    await pickMoscow();
    fireEvent.change(screen.getByLabelText('Дома'), { target: { value: 'koch' } });
    submit();
    expect(chartCalls()).toHaveLength(1);
    const sent = chartCalls()[0].args.input as Record<string, unknown>;
    expect(Object.keys(sent)).toEqual([
      'name', 'date', 'time', 'place', 'country', 'lat', 'lon', 'zone', 'offsetSeconds', 'houseSystem', 'theme',
    ]);
    expect(sent).toEqual({
      name: '  Анна ', date: '2000-01-01', time: '12:00', place: 'Москва', country: 'RU',
      lat: 55.75204, lon: 37.61781, zone: 'Europe/Moscow', offsetSeconds: null,
      houseSystem: 'koch', theme: 'tellavor',
    });
  });

  it('sends manual coordinates with the offset in seconds', () => {
    render(<App />);
    fillManual('55,75', '\u221237.5', '\u221204:30');
    submit();
    expect(chartCalls()[0].args).toEqual({
      input: {
        name: '', date: '2000-01-01', time: '12:00', place: 'Дача', country: null,
        lat: 55.75, lon: -37.5, zone: null, offsetSeconds: -16200,
        houseSystem: 'placidus', theme: 'tellavor',
      },
    });
  });

  it.each([
    ['abc', '37', 'UTC+3', 'Запишите смещение как 3, −4.5, −04:30 или +02:56:04.'],
    ['55', '37', '', 'Введите смещение от UTC.'],
    ['abc', '37', '3', 'Введите широту и долготу числами.'],
    ['', '37', '3', 'Введите широту и долготу числами.'],
    ['55', 'Infinity', '3', 'Введите широту и долготу числами.'],
  ])('refuses lat %j lon %j offset %j before sending', (lat, lon, offset, message) => {
    render(<App />);
    fillManual(lat, lon, offset);
    submit();
    expect(errorLine()).toHaveTextContent(message);
    expect(chartCalls()).toHaveLength(0);
  });

  it('leaves the coordinate range to the command', async () => {
    render(<App />);
    fillManual('100', '37', '3');
    submit();
    expect(chartCalls()).toHaveLength(1);
    await settle(chartCalls()[0], { failure: 'Широта должна быть от −90 до 90, долгота — от −180 до 180.' });
    expect(errorLine()).toHaveTextContent('Широта должна быть от −90 до 90, долгота — от −180 до 180.');
  });

  it('fills the picked city into manual mode and keeps it picked when switched back', async () => {
    render(<App />);
    await pickMoscow();
    fireEvent.click(screen.getByLabelText('Ввести координаты вручную'));
    expect(input('Широта').value).toBe('55.75204');
    expect(input('Долгота').value).toBe('37.61781');
    expect(input('Место').value).toBe('Москва');
    expect(input('Смещение от UTC, часы').value).toBe('');
    fireEvent.click(screen.getByLabelText('Ввести координаты вручную'));
    expect(cityField()).toHaveValue('Москва');
    expect(screen.getByText('Россия')).toBeInTheDocument();
    change('Дата рождения', '2000-01-01');
    change('Местное время', '12:00');
    submit();
    expect(chartCalls()).toHaveLength(1);
  });

  it('searches the typed text again after manual mode, showing the list only once the field has focus', async () => {
    render(<App />);
    fireEvent.change(cityField(), { target: { value: 'москва' } });
    fireEvent.click(screen.getByLabelText('Ввести координаты вручную'));
    await act(async () => { vi.advanceTimersByTime(1000); });
    expect(calls).toHaveLength(0);
    fireEvent.click(screen.getByLabelText('Ввести координаты вручную'));
    expect(cityField()).toHaveValue('москва');
    await act(async () => { vi.advanceTimersByTime(120); });
    expect(calls.map((c) => c.args)).toEqual([{ query: 'москва' }]);
    await settle(calls[0], { answer: [MOSCOW] });
    expect(cityField()).toHaveAttribute('aria-expanded', 'false');
    fireEvent.focus(cityField());
    expect(cityField()).toHaveAttribute('aria-expanded', 'true');
    expect(screen.getByRole('listbox')).toHaveTextContent('МоскваРоссия');
  });

  it('drops the picked city when the place was edited in manual mode', async () => {
    render(<App />);
    await pickMoscow();
    fireEvent.click(screen.getByLabelText('Ввести координаты вручную'));
    change('Место', 'Москва, центр');
    fireEvent.click(screen.getByLabelText('Ввести координаты вручную'));
    expect(cityField()).toHaveValue('Москва, центр');
    expect(screen.queryByText('Россия')).toBeNull();
    submit();
    expect(errorLine()).toHaveTextContent('Выберите город из списка.');
  });
});

describe('App requests', () => {
  it('shows only the latest request and stays busy until it ends', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submit();
    expect(button()).toHaveTextContent('Считаю…');
    expect(button()).toBeDisabled();
    expect(screen.getByRole('main')).toHaveAttribute('aria-busy', 'true');
    change('Место', 'Второе');
    submit();
    const [first, second] = chartCalls();
    expect((second.args.input as { place: string }).place).toBe('Второе');

    await settle(second, { answer: natalResponse({ offset: 'UTC+02:00' }) });
    expect(button()).toHaveTextContent('Построить карту');
    expect(button()).toBeEnabled();
    await settle(first, { answer: natalResponse({ offset: 'UTC+05:00' }) });
    expect(screen.getByText(/^Принято /)).toHaveTextContent('Принято UTC+02:00. По Гринвичу: 2000-01-01 09:00');
  });

  it('keeps busy while the latest request runs, even when an earlier one ends', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submit();
    submit();
    const [first, second] = chartCalls();
    await settle(first, { failure: 'первая' });
    expect(errorLine()).toBeNull();
    expect(button()).toHaveTextContent('Считаю…');
    await settle(second, { failure: 'вторая' });
    expect(errorLine()).toHaveTextContent('вторая');
    expect(button()).toHaveTextContent('Построить карту');
  });

  it('clears the shown chart on a failure and shows a general text for a non-text failure', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submit();
    await settle(chartCalls()[0], { answer: natalResponse() });
    expect(screen.getByRole('main').querySelector('svg')).not.toBeNull();
    submit();
    // The previous chart stays while the new request runs.
    expect(screen.getByRole('main').querySelector('svg')).not.toBeNull();
    await settle(chartCalls()[1], { failure: new Error('broken') });
    expect(errorLine()).toHaveTextContent(/^Не удалось построить карту\.$/);
    expect(screen.getByRole('main').querySelector('svg')).toBeNull();
    expect(screen.getByText('Введите данные рождения, и здесь появится карта.')).toBeInTheDocument();
    expect(screen.queryByRole('table')).toBeNull();
    // The next request clears the error line.
    submit();
    expect(errorLine()).toBeNull();
  });

  it('a failed check only sets the error line and keeps the chart', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submit();
    await settle(chartCalls()[0], { answer: natalResponse() });
    change('Широта', 'x');
    submit();
    expect(errorLine()).toHaveTextContent('Введите широту и долготу числами.');
    expect(screen.getByRole('table')).toBeInTheDocument();
  });

  it('redraws the shown chart from its own request when an option changes', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submit();
    await settle(chartCalls()[0], { answer: natalResponse() });
    const shownInput = chartCalls()[0].args.input as Record<string, unknown>;
    change('Широта', '10');
    change('Местное время', '18:30');
    fireEvent.change(screen.getByLabelText('Оформление'), { target: { value: 'ink' } });
    expect(chartCalls()).toHaveLength(2);
    expect(chartCalls()[1].args.input).toEqual({ ...shownInput, theme: 'ink' });
    expect(Object.keys(chartCalls()[1].args.input as object)).toEqual(Object.keys(shownInput));
    await settle(chartCalls()[1], { answer: natalResponse() });
    fireEvent.change(screen.getByLabelText('Дома'), { target: { value: 'koch' } });
    expect(chartCalls()[2].args.input).toEqual({ ...shownInput, theme: 'ink', houseSystem: 'koch' });
    // The next submission takes both options and the edited form.
    await settle(chartCalls()[2], { answer: natalResponse() });
    submit();
    expect(chartCalls()[3].args.input).toMatchObject({ lat: 10, time: '18:30', theme: 'ink', houseSystem: 'koch' });
  });

  it('sends nothing on an option change while no chart is shown', () => {
    render(<App />);
    fireEvent.change(screen.getByLabelText('Оформление'), { target: { value: 'iris' } });
    expect(chartCalls()).toHaveLength(0);
    fillManual('55', '37', '3');
    submit();
    expect(chartCalls()[0].args.input).toMatchObject({ theme: 'iris' });
  });

  it('drops a pending submission once an option change has sent a newer request', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submit();
    await settle(chartCalls()[0], { answer: natalResponse({ offset: 'UTC+03:00' }) });
    change('Место', 'Другое');
    submit();
    fireEvent.change(screen.getByLabelText('Оформление'), { target: { value: 'slate' } });
    const [, pending, redraw] = chartCalls();
    expect(redraw.args.input).toMatchObject({ place: 'Дача', theme: 'slate' });
    await settle(pending, { answer: natalResponse({ offset: 'UTC+09:00' }) });
    expect(screen.getByText(/^Принято /)).toHaveTextContent('UTC+03:00');
    expect(button()).toHaveTextContent('Считаю…');
    await settle(redraw, { answer: natalResponse({ offset: 'UTC+04:00' }) });
    expect(screen.getByText(/^Принято /)).toHaveTextContent('UTC+04:00');
    expect(button()).toHaveTextContent('Построить карту');
  });

  it('shows the chart markup and the positions table of the answer', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submit();
    await settle(chartCalls()[0], { answer: natalResponse() });
    const svg = screen.getByRole('main').querySelector('.chart > svg');
    expect(svg).not.toBeNull();
    expect(svg!.getAttribute('viewBox')).toBe('0 0 600 600');
    const rows = within(screen.getByRole('table')).getAllByRole('row');
    expect(rows).toHaveLength(13);
  });
});

describe('App form check and focus', () => {
  const submitButton = () => screen.getByRole('button', { name: 'Построить карту' });

  it('gives the empty date and time fields Russian messages and sends nothing', () => {
    render(<App />);
    fireEvent.click(submitButton());
    expect(input('Дата рождения').validationMessage).toBe('Введите дату рождения.');
    expect(input('Местное время').validationMessage).toBe('Введите местное время.');
    expect(chartCalls()).toHaveLength(0);
  });

  it('names the bound a date is outside of, and drops the message once the date is mended', () => {
    render(<App />);
    change('Дата рождения', '1799-12-31');
    fireEvent.invalid(input('Дата рождения'));
    expect(input('Дата рождения').validationMessage).toBe('Дата должна быть не раньше 01.01.1800.');
    change('Дата рождения', '2201-01-01');
    fireEvent.invalid(input('Дата рождения'));
    expect(input('Дата рождения').validationMessage).toBe('Дата должна быть не позже 31.12.2200.');
    change('Дата рождения', '2200-12-31');
    expect(input('Дата рождения').validity.valid).toBe(true);
  });

  it('puts focus back on the submit button when the request ends with focus lost', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submitButton().focus();
    submit();
    // The web view moves focus to the body when the focused control becomes
    // disabled; a focused field that is removed leaves focus there the same way.
    const away = document.body.appendChild(document.createElement('input'));
    away.focus();
    away.remove();
    expect(document.activeElement).toBe(document.body);
    await settle(chartCalls()[0], { answer: natalResponse() });
    expect(submitButton()).toHaveFocus();
  });

  it('leaves focus where the user put it during the request', async () => {
    render(<App />);
    fillManual('55', '37', '3');
    submit();
    input('Имя').focus();
    await settle(chartCalls()[0], { failure: 'нет' });
    expect(input('Имя')).toHaveFocus();
  });
});

