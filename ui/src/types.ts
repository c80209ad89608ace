// Shapes of the two commands' arguments and answers as the page sees them.
// Angles are degrees; the chart record keeps the backend's snake-case keys.

export type HouseSystem = 'placidus' | 'koch';

/** Argument `input` of `natal_chart`; keys in the command's declaration order. */
export interface NatalInput {
  name: string;
  date: string;
  time: string;
  place: string;
  country: string | null;
  lat: number;
  lon: number;
  zone: string | null;
  offsetSeconds: number | null;
  houseSystem: HouseSystem;
  theme: string;
}

export interface BodyPosition {
  body: string;
  lon: number;
  lat: number;
  distance_au: number;
  lon_speed: number;
  retrograde: boolean;
}

export interface Houses {
  system: string;
  cusps: number[];
  asc: number;
  mc: number;
}

export interface NatalChart {
  version: number;
  datetime_utc: string;
  jd_ut1: number;
  bodies: BodyPosition[];
  houses: Houses | null;
}

/** Answer of `natal_chart`. */
export interface NatalResponse {
  svg: string;
  chart: NatalChart;
  offset: string;
  ambiguous: boolean;
  secondOffset: string | null;
  housesMissing: boolean;
  oldStyle: string | null;
  longitudeOffset: string | null;
}

/** One city of the `search_places` answer. */
export interface PlaceResult {
  name: string;
  region: string;
  country: string;
  lat: number;
  lon: number;
  zone: string;
}
