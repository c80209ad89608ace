// Reading the manual-mode fields: coordinates in decimal degrees and the
// offset from UTC, typed either as a clock ("−04:30", "+02:56:04") or as
// decimal hours ("3", "−4.5", "-4,5"). The offset is limited to ±16 hours.

const MINUS_SIGNS = /[\u2212\u2013]/g;

/** A coordinate in degrees, or NaN when the text is not a number. */
export function parseCoordinate(text: string): number {
  const s = text.trim().replace(MINUS_SIGNS, '-').replace(',', '.');
  if (s === '') return NaN;
  // The engine's own text-to-number conversion, with all its forms
  // (exponents, ".5", "0x1F", "Infinity"); finiteness is checked by the caller.
  return Number(s);
}

export type OffsetResult = { ok: true; seconds: number } | { ok: false; error: string };

const MAX_OFFSET_SECONDS = 16 * 3600;
const TOO_LARGE = 'Смещение должно быть не больше ±16 часов.';
const CLOCK = /^([+-]?)(\d{1,2}):(\d{2})(?::(\d{2}))?$/;
const DECIMAL = /^([+-]?)(\d+)(?:[.,](\d+))?$/;

function fail(error: string): OffsetResult {
  return { ok: false, error };
}

/** Whole seconds east of UTC, or the message that tells what is wrong. */
export function parseOffset(text: string): OffsetResult {
  const s = text.trim().replace(MINUS_SIGNS, '-');
  if (s === '') return fail('Введите смещение от UTC.');

  const clock = CLOCK.exec(s);
  if (clock) {
    const hours = Number(clock[2]);
    const minutes = Number(clock[3]);
    const seconds = clock[4] === undefined ? 0 : Number(clock[4]);
    if (minutes > 59 || seconds > 59) return fail('Минуты и секунды — от 0 до 59.');
    const total = hours * 3600 + minutes * 60 + seconds;
    if (total > MAX_OFFSET_SECONDS) return fail(TOO_LARGE);
    // "+ 0" turns the -0 of "-00:00" into 0.
    return { ok: true, seconds: (clock[1] === '-' ? -total : total) + 0 };
  }

  const decimal = DECIMAL.exec(s);
  if (!decimal) return fail('Запишите смещение как 3, −4.5, −04:30 или +02:56:04.');
  const hours = Number(decimal[3] === undefined ? decimal[2] : `${decimal[2]}.${decimal[3]}`);
  if (hours > 16) return fail(TOO_LARGE);
  const signed = decimal[1] === '-' ? -hours : hours;
  // Math.round takes an exact half towards positive infinity.
  return { ok: true, seconds: Math.round(signed * 3600) + 0 };
}
