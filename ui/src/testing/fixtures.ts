// Test data: a natal_chart answer shaped like the backend's (Moscow,
// 2000-01-01 12:00 local) and a few search_places cities.
import type { NatalInput, NatalResponse, PlaceResult } from '../types';

export const MOSCOW: PlaceResult = {
  name: 'Москва', region: 'Москва', country: 'RU', lat: 55.75204, lon: 37.61781, zone: 'Europe/Moscow',
};
export const MOSCOW_US: PlaceResult = {
  name: 'Москва', region: 'Айдахо', country: 'US', lat: 46.73239, lon: -117.00017, zone: 'America/Los_Angeles',
};
export const MOS: PlaceResult = {
  name: 'Мос', region: 'Галисия', country: 'ES', lat: 42.27, lon: -8.66, zone: 'Europe/Madrid',
};

export const MOSCOW_INPUT: NatalInput = {
  name: 'Анна', date: '2000-01-01', time: '12:00', place: 'Москва', country: 'RU',
  lat: 55.75204, lon: 37.61781, zone: 'Europe/Moscow', offsetSeconds: null,
  houseSystem: 'placidus', theme: 'tellavor',
};

export function natalResponse(overrides: Partial<NatalResponse> = {}): NatalResponse {
  return {
    svg: '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 600 600"><circle cx="300" cy="300" r="290"/></svg>',
    chart: {
      version: 1,
      datetime_utc: '2000-01-01T09:00:00Z',
      jd_ut1: 2451544.875,
      bodies: [
        { body: 'sun', lon: 280.1534, lat: 0.0002, distance_au: 0.98333, lon_speed: 1.0194, retrograde: false },
        { body: 'moon', lon: 218.7391, lat: 5.1102, distance_au: 0.00270, lon_speed: 12.0512, retrograde: false },
        { body: 'mercury', lon: 271.5621, lat: -1.2110, distance_au: 1.41552, lon_speed: 1.5471, retrograde: false },
        { body: 'venus', lon: 241.3902, lat: 2.0531, distance_au: 1.13602, lon_speed: 1.2372, retrograde: false },
        { body: 'mars', lon: 327.7811, lat: -1.0672, distance_au: 1.84911, lon_speed: 0.7755, retrograde: false },
        { body: 'jupiter', lon: 25.2171, lat: -1.2622, distance_au: 4.62141, lon_speed: 0.0405, retrograde: false },
        { body: 'saturn', lon: 40.3891, lat: -2.4401, distance_au: 8.65245, lon_speed: -0.0199, retrograde: true },
        { body: 'uranus', lon: 314.7712, lat: -0.6610, distance_au: 20.72451, lon_speed: 0.0493, retrograde: false },
        { body: 'neptune', lon: 303.1821, lat: 0.2351, distance_au: 31.02113, lon_speed: 0.0355, retrograde: false },
        { body: 'pluto', lon: 251.4322, lat: 10.5489, distance_au: 31.06574, lon_speed: 0.0362, retrograde: false },
        { body: 'mean_node', lon: 125.0702, lat: 0, distance_au: 0.00257, lon_speed: -0.0529, retrograde: true },
      ],
      houses: {
        system: 'placidus',
        cusps: [13.2, 44.9, 68.1, 86.5, 105.8, 131.7, 193.2, 224.9, 248.1, 266.5, 285.8, 311.7],
        asc: 13.2,
        mc: 266.5,
      },
    },
    offset: 'UTC+03:00',
    ambiguous: false,
    secondOffset: null,
    housesMissing: false,
    oldStyle: null,
    longitudeOffset: null,
    ...overrides,
  };
}
