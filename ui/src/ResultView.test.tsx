import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ChartView, Details } from './ResultView';
import { natalResponse } from './testing/fixtures';

afterEach(cleanup);

const AMBIGUOUS = 'В эту ночь часы переводили назад, и такое время было дважды. Взято первое.';
const NO_HOUSES = 'Для этой широты выбранная система домов не определена. Карта построена без домов.';
const LMT = 'До 1 июля 1919 года в России часы могли идти по местному времени. Сейчас применено смещение часового пояса, по долготе города было бы ';
const OLD_STYLE = 'Дата нужна по новому стилю: она раньше 14 февраля 1918 года. Если это старый стиль, по новому будет ';

function rows() {
  return within(screen.getByRole('table'))
    .getAllByRole('row')
    .map((row) => [...row.children].map((cell) => cell.textContent));
}

describe('Details', () => {
  it('lists the bodies, their houses and the two angles', () => {
    render(<Details response={natalResponse()} />);
    expect(screen.getByText(/^Принято/).textContent).toBe('Принято UTC+03:00. По Гринвичу: 2000-01-01 09:00');
    expect(rows()).toEqual([
      ['Солнце', '10°09′ Козерог', '10 дом'],
      ['Луна', '8°44′ Скорпион', '7 дом'],
      ['Меркурий', '1°33′ Козерог', '10 дом'],
      ['Венера', '1°23′ Стрелец', '8 дом'],
      ['Марс', '27°46′ Водолей', '12 дом'],
      ['Юпитер', '25°13′ Овен', '1 дом'],
      ['Сатурн', '10°23′ Телец R', '1 дом'],
      ['Уран', '14°46′ Водолей', '12 дом'],
      ['Нептун', '3°10′ Водолей', '11 дом'],
      ['Плутон', '11°25′ Стрелец', '9 дом'],
      ['Северный узел', '5°04′ Лев R', '5 дом'],
      ['Асцендент', '13°12′ Овен'],
      ['Середина неба', '26°30′ Стрелец'],
    ]);
    const asc = within(screen.getByRole('table')).getByRole('rowheader', { name: 'Асцендент' });
    expect(asc.nextElementSibling).toHaveAttribute('colspan', '2');
    const retro = screen.getAllByTitle('Ретроградность');
    expect(retro.map((r) => r.textContent)).toEqual([' R', ' R']);
    expect(screen.queryByText(AMBIGUOUS, { exact: false })).toBeNull();
  });

  it('puts a body on the fourth cusp into the fourth house', () => {
    const response = natalResponse();
    response.chart.bodies[0].lon = response.chart.houses!.cusps[3];
    render(<Details response={response} />);
    expect(rows()[0][2]).toBe('4 дом');
  });

  it('shows the notes in order before the table', () => {
    const response = natalResponse({
      ambiguous: true,
      secondOffset: 'UTC+02:00',
      housesMissing: true,
      longitudeOffset: 'UTC+02:30:17',
      oldStyle: '13.01.1900',
    });
    response.chart.houses = null;
    const { container } = render(<Details response={response} />);
    const lines = [...container.querySelector('.details')!.children].map((el) => [el.tagName, el.className, el.textContent]);
    expect(lines.slice(0, 5)).toEqual([
      ['P', 'hint', 'Принято UTC+03:00. По Гринвичу: 2000-01-01 09:00'],
      ['P', 'warning', `${AMBIGUOUS} Второе смещение UTC+02:00 — его можно ввести вручную.`],
      ['P', 'warning', NO_HOUSES],
      ['P', 'warning', `${LMT}UTC+02:30:17. Его можно ввести вручную.`],
      ['P', 'hint', `${OLD_STYLE}13.01.1900.`],
    ]);
    expect(lines[5][0]).toBe('TABLE');
    expect(lines).toHaveLength(6);
    // Without houses: eleven rows with empty house cells, no angles.
    expect(rows()).toHaveLength(11);
    expect(rows().every((r) => r.length === 3 && r[2] === '')).toBe(true);
  });

  it('leaves the second offset out when there is none, and skips empty notes', () => {
    const { container } = render(
      <Details response={natalResponse({ ambiguous: true, secondOffset: '', longitudeOffset: '', oldStyle: '' })} />,
    );
    const texts = [...container.querySelectorAll('.details > p')].map((p) => p.textContent);
    expect(texts).toEqual(['Принято UTC+03:00. По Гринвичу: 2000-01-01 09:00', AMBIGUOUS]);
  });

  it('shows an unknown body key as it is', () => {
    const response = natalResponse();
    response.chart.bodies = [{ ...response.chart.bodies[0], body: 'chiron' }];
    render(<Details response={response} />);
    expect(rows()[0][0]).toBe('chiron');
  });
});

describe('ChartView', () => {
  it('shows the placeholder without a result', () => {
    render(<ChartView response={null} />);
    expect(screen.getByText('Введите данные рождения, и здесь появится карта.')).toHaveClass('placeholder');
  });

  it('inserts the answer svg unchanged', () => {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 600 600"><text x="1" y="2">Анна &amp; Ко</text></svg>';
    const { container } = render(<ChartView response={natalResponse({ svg })} />);
    expect(container.querySelector('.chart')!.innerHTML).toBe(svg);
  });
});
