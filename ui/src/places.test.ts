import { describe, expect, it } from 'vitest';
import { placeSubtitle } from './places';
import type { PlaceResult } from './types';

const place = (name: string, region: string, country: string): PlaceResult => ({
  name, region, country, lat: 0, lon: 0, zone: 'UTC',
});

describe('placeSubtitle', () => {
  it.each([
    [place('Москва', 'Москва', 'RU'), 'Россия'],
    [place('Москва', 'Айдахо', 'US'), 'Айдахо, Соединенные Штаты'],
    [place('Химки', 'Московская область', 'RU'), 'Московская область, Россия'],
    [place('Монако', '', 'MC'), 'Монако'],
    [place('Приштина', 'Приштина', 'XK'), 'Косово'],
    [place('Somewhere', 'Region', 'QQ'), 'Region, QQ'],
    [place('Nowhere', '', '1'), '1'],
  ])('%j gives %j', (p, text) => {
    expect(placeSubtitle(p)).toBe(text);
  });
});
