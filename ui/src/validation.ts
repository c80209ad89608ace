// Russian texts for the date and time fields' own form check: the web view's
// catalogue has none, so each field is given its message just before the web
// view shows it (on "invalid"), and loses it again on the next edit.

export const EARLIEST_DATE = '1800-01-01';
export const LATEST_DATE = '2200-12-31';

/** The validity flags the messages depend on (a subset of ValidityState). */
export interface FieldValidity {
  valueMissing: boolean;
  badInput: boolean;
  rangeUnderflow: boolean;
  rangeOverflow: boolean;
}

/** "YYYY-MM-DD" written as the page writes dates to people: "DD.MM.YYYY". */
export function dayMonthYear(isoDate: string): string {
  const [year, month, day] = isoDate.split('-');
  return `${day}.${month}.${year}`;
}

/** The date field's message, or the empty text when its value passes. */
export function dateMessage(validity: FieldValidity): string {
  // A partly typed date has no value, so it counts as missing too; say what is wrong with it.
  if (validity.badInput) return 'Введите дату полностью: день, месяц и год.';
  if (validity.valueMissing) return 'Введите дату рождения.';
  if (validity.rangeUnderflow) return `Дата должна быть не раньше ${dayMonthYear(EARLIEST_DATE)}.`;
  if (validity.rangeOverflow) return `Дата должна быть не позже ${dayMonthYear(LATEST_DATE)}.`;
  return '';
}

/** The time field's message, or the empty text when its value passes. */
export function timeMessage(validity: FieldValidity): string {
  if (validity.badInput) return 'Введите время полностью: часы и минуты.';
  if (validity.valueMissing) return 'Введите местное время.';
  return '';
}

/** Gives a field, at the moment the web view finds it invalid, the message for its current state. */
export function explainInvalid(field: HTMLInputElement, message: (validity: FieldValidity) => string) {
  // The field's own flags are read without an earlier custom message in the way.
  field.setCustomValidity('');
  field.setCustomValidity(message(field.validity));
}
