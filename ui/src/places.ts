// The line under a city: its region (unless it repeats the name) and the
// country's Russian name from the web view's own locale data (CLDR, "ru").
import type { PlaceResult } from './types';

let regionNames: Intl.DisplayNames | null | undefined;

function countryName(code: string): string {
  if (regionNames === undefined) {
    try {
      regionNames = new Intl.DisplayNames(['ru'], { type: 'region', fallback: 'code' });
    } catch {
      regionNames = null;
    }
  }
  try {
    return regionNames?.of(code) ?? code;
  } catch {
    // A code the locale data cannot take (not two letters, for example).
    return code;
  }
}

export function placeSubtitle(place: PlaceResult): string {
  const region = place.region === place.name ? '' : place.region;
  return [region, countryName(place.country)].filter((part) => part !== '').join(', ');
}
