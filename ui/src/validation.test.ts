import { describe, expect, it } from 'vitest';
import { dateMessage, dayMonthYear, timeMessage, type FieldValidity } from './validation';

const valid: FieldValidity = { valueMissing: false, badInput: false, rangeUnderflow: false, rangeOverflow: false };

describe('form check messages', () => {
  it.each<[Partial<FieldValidity>, string]>([
    [{ valueMissing: true }, 'Введите дату рождения.'],
    // A partly typed date has no value either: what is wrong is that it is incomplete.
    [{ valueMissing: true, badInput: true }, 'Введите дату полностью: день, месяц и год.'],
    [{ rangeUnderflow: true }, 'Дата должна быть не раньше 01.01.1800.'],
    [{ rangeOverflow: true }, 'Дата должна быть не позже 31.12.2200.'],
    [{}, ''],
  ])('date %j gives %j', (flags, message) => {
    expect(dateMessage({ ...valid, ...flags })).toBe(message);
  });

  it.each<[Partial<FieldValidity>, string]>([
    [{ valueMissing: true }, 'Введите местное время.'],
    [{ valueMissing: true, badInput: true }, 'Введите время полностью: часы и минуты.'],
    [{}, ''],
  ])('time %j gives %j', (flags, message) => {
    expect(timeMessage({ ...valid, ...flags })).toBe(message);
  });

  it('writes a date day first', () => {
    expect(dayMonthYear('1990-05-17')).toBe('17.05.1990');
  });
});
