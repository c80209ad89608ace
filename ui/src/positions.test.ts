import { describe, expect, it } from 'vitest';
import { bodyName, formatPosition, houseOf } from './positions';

describe('formatPosition', () => {
  it.each([
    [0, '0°00′ Овен'],
    [83.5, '23°30′ Близнецы'],
    [360 - 1e-10, '0°00′ Овен'],
    [30 - 1e-8, '0°00′ Телец'],
    [30 - 1e-4, '29°59′ Овен'],
    [29.99, '29°59′ Овен'],
    [30, '0°00′ Телец'],
    [1 / 60, '0°01′ Овен'],
    [280.1534, '10°09′ Козерог'],
    [359.99, '29°59′ Рыбы'],
    [245.5, '5°30′ Стрелец'],
    [125.0702, '5°04′ Лев'],
  ])('%d gives %j', (lon, text) => {
    expect(formatPosition(lon)).toBe(text);
  });

  it('names all twelve signs in order', () => {
    const signs = Array.from({ length: 12 }, (_, i) => formatPosition(i * 30 + 15).split(' ')[1]);
    expect(signs).toEqual([
      'Овен', 'Телец', 'Близнецы', 'Рак', 'Лев', 'Дева',
      'Весы', 'Скорпион', 'Стрелец', 'Козерог', 'Водолей', 'Рыбы',
    ]);
  });
});

describe('houseOf', () => {
  // Cusps that cross 0° between the ninth and the tenth house.
  const cusps = [100, 130, 160, 190, 220, 250, 280, 310, 340, 10, 40, 70];

  it.each([
    [100, 1],
    [129.999, 1],
    [190, 4],
    [189.9999999, 3],
    [345, 9],
    [0, 9],
    [5, 9],
    [10, 10],
    [69.99, 11],
    [70, 12],
    [99.9, 12],
  ])('longitude %d is in house %d', (lon, house) => {
    expect(houseOf(lon, cusps)).toBe(house);
  });

  it('runs the twelfth house from the twelfth cusp round to the first', () => {
    const equal = Array.from({ length: 12 }, (_, i) => (i * 30 + 350) % 360);
    expect(houseOf(345, equal)).toBe(12);
    expect(houseOf(355, equal)).toBe(1);
    expect(houseOf(0, equal)).toBe(1);
  });
});

describe('bodyName', () => {
  it.each([
    ['sun', 'Солнце'], ['moon', 'Луна'], ['mercury', 'Меркурий'], ['venus', 'Венера'],
    ['mars', 'Марс'], ['jupiter', 'Юпитер'], ['saturn', 'Сатурн'], ['uranus', 'Уран'],
    ['neptune', 'Нептун'], ['pluto', 'Плутон'], ['mean_node', 'Северный узел'],
    ['lilith', 'lilith'], ['toString', 'toString'],
  ])('%s is shown as %s', (key, name) => {
    expect(bodyName(key)).toBe(name);
  });
});
