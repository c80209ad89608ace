// Texts of the positions table: a longitude as degrees and arc minutes
// within its sign, the house a longitude falls in, and the Russian names.
// Longitudes are ecliptic degrees in [0, 360).

export const SIGN_NAMES = [
  'Овен', 'Телец', 'Близнецы', 'Рак', 'Лев', 'Дева',
  'Весы', 'Скорпион', 'Стрелец', 'Козерог', 'Водолей', 'Рыбы',
] as const;

const BODY_NAMES: Record<string, string> = {
  sun: 'Солнце',
  moon: 'Луна',
  mercury: 'Меркурий',
  venus: 'Венера',
  mars: 'Марс',
  jupiter: 'Юпитер',
  saturn: 'Сатурн',
  uranus: 'Уран',
  neptune: 'Нептун',
  pluto: 'Плутон',
  mean_node: 'Северный узел',
};

/** Russian name of a body key of the chart; an unknown key as it is. */
export function bodyName(key: string): string {
  return Object.hasOwn(BODY_NAMES, key) ? BODY_NAMES[key] : key;
}

/** "23°30′ Близнецы": whole degrees and truncated arc minutes within the sign. */
export function formatPosition(longitude: number): string {
  // The millionth of a minute lets a value a hair short of a whole minute
  // count as that minute; the modulo turns 21600 (just below 360°) into 0.
  const t = Math.floor(longitude * 60 + 1e-6) % 21600;
  const m = t % 1800;
  const sign = SIGN_NAMES[Math.floor(t / 1800)];
  return `${Math.floor(m / 60)}°${String(m % 60).padStart(2, '0')}′ ${sign}`;
}

/**
 * House number (1–12) of `lon` for the twelve cusps, house 1 first. A
 * longitude on a cusp belongs to the house that cusp opens; the twelfth house
 * runs from the twelfth cusp round to the first. Null only for degenerate
 * cusps that leave every house empty.
 */
export function houseOf(lon: number, cusps: readonly number[]): number | null {
  for (let i = 0; i < 12; i++) {
    const width = (cusps[(i + 1) % 12] - cusps[i] + 360) % 360;
    if ((lon - cusps[i] + 360) % 360 < width) return i + 1;
  }
  return null;
}
