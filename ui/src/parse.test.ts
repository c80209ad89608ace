import { describe, expect, it } from 'vitest';
import { parseCoordinate, parseOffset } from './parse';

const TOO_LARGE = 'Смещение должно быть не больше ±16 часов.';
const BAD_MINUTES = 'Минуты и секунды — от 0 до 59.';
const BAD_FORM = 'Запишите смещение как 3, −4.5, −04:30 или +02:56:04.';
const EMPTY = 'Введите смещение от UTC.';

describe('parseOffset', () => {
  it.each([
    ['3', 10800],
    ['\u22124.5', -16200],
    ['-4,5', -16200],
    ['\u201304.5', -16200],
    ['\u221204:30', -16200],
    ['+02:56:04', 10564],
    ['  +3  ', 10800],
    ['0', 0],
    ['-0', 0],
    ['-00:00', 0],
    ['16:00', 57600],
    ['-16:00', -57600],
    ['16', 57600],
    ['-16.0', -57600],
    ['5:45', 20700],
    ['0:00:59', 59],
    // Hours to seconds rounds to the nearest second, a half upwards.
    ['0.0001', 0],
    ['0.000139', 1],
    ['5.000138888', 18000],
    ['-0.000138888', 0],
    ['-0.000139', -1],
    ['2.93444', 10564],
  ])('%j gives %d seconds', (text, seconds) => {
    expect(parseOffset(text)).toEqual({ ok: true, seconds });
  });

  it.each([
    ['', EMPTY],
    ['   ', EMPTY],
    ['16:00:01', TOO_LARGE],
    ['16.5', TOO_LARGE],
    ['16.01', TOO_LARGE],
    ['-17', TOO_LARGE],
    ['99:00', TOO_LARGE],
    ['4:60', BAD_MINUTES],
    ['4:00:60', BAD_MINUTES],
    // Too large and bad minutes at once: the minutes are checked first.
    ['20:99', BAD_MINUTES],
    ['4:5', BAD_FORM],
    ['UTC+3', BAD_FORM],
    ['3 часа', BAD_FORM],
    ['123:00', BAD_FORM],
    ['3.', BAD_FORM],
    ['.5', BAD_FORM],
    ['+-3', BAD_FORM],
    ['1e1', BAD_FORM],
    ['3.5.1', BAD_FORM],
    ['04:30:', BAD_FORM],
    ['٣', BAD_FORM],
  ])('%j gives %j', (text, error) => {
    expect(parseOffset(text)).toEqual({ ok: false, error });
  });
});

describe('parseCoordinate', () => {
  it.each([
    ['55,75', 55.75],
    ['\u221233.9', -33.9],
    ['\u201333.9', -33.9],
    [' 37.61781 ', 37.61781],
    ['+12', 12],
    ['1e1', 10],
    ['.5', 0.5],
    ['5.', 5],
    ['0x1F', 31],
    ['0o17', 15],
    ['0b101', 5],
    ['100', 100],
    ['Infinity', Infinity],
    ['-Infinity', -Infinity],
  ])('%j gives %d', (text, value) => {
    expect(parseCoordinate(text)).toBe(value);
  });

  it.each(['', '   ', 'abc', '1,5,5', '55°', '-0x10', '1 000', 'infinity'])('%j is not a number', (text) => {
    expect(parseCoordinate(text)).toBeNaN();
  });

  it('replaces only the first comma', () => {
    expect(parseCoordinate('1,5')).toBe(1.5);
    expect(parseCoordinate('1,5,')).toBeNaN();
  });
});
