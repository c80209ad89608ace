// The state of the page's form and of its chart requests, in one reducer:
// what the user typed, the shown result, the error line and the busy flag.
// Only the latest request may change the last three.
import { useReducer, useRef } from 'react';
import { invoke } from './invoke';
import { parseCoordinate, parseOffset } from './parse';
import type { HouseSystem, NatalInput, NatalResponse, PlaceResult } from './types';

export interface BirthFields {
  name: string;
  /** "YYYY-MM-DD", as the date field gives it. */
  date: string;
  /** "HH:MM", as the time field gives it. */
  time: string;
  /** The city picker's text in city mode, the "Место" field in manual mode. */
  place: string;
  picked: PlaceResult | null;
  manual: boolean;
  latText: string;
  lonText: string;
  offsetText: string;
  houseSystem: HouseSystem;
  theme: string;
}

/** The fields that are plain typed texts. */
export type TextField = 'name' | 'date' | 'time' | 'place' | 'latText' | 'lonText' | 'offsetText';

export type ChartOption = { houseSystem: HouseSystem } | { theme: string };

export interface ShownResult {
  input: NatalInput;
  response: NatalResponse;
}

export interface BirthFormState {
  fields: BirthFields;
  shown: ShownResult | null;
  error: string | null;
  busy: boolean;
}

type Action =
  | { type: 'edit'; field: TextField; value: string }
  | { type: 'cityTyped'; text: string }
  | { type: 'cityPicked'; city: PlaceResult }
  | { type: 'manual'; on: boolean }
  | { type: 'option'; option: ChartOption }
  | { type: 'refused'; error: string }
  | { type: 'requested' }
  | { type: 'answered'; shown: ShownResult }
  | { type: 'failed'; error: string };

const EMPTY_FORM: BirthFormState = {
  fields: {
    name: '', date: '', time: '', place: '', picked: null, manual: false,
    latText: '', lonText: '', offsetText: '', houseSystem: 'placidus', theme: 'tellavor',
  },
  shown: null,
  error: null,
  busy: false,
};

function withFields(state: BirthFormState, changes: Partial<BirthFields>): BirthFormState {
  return { ...state, fields: { ...state.fields, ...changes } };
}

/** Manual mode on fills the coordinates from the picked city; off drops a city whose place was edited. */
function toggleManual(fields: BirthFields, on: boolean): Partial<BirthFields> {
  const { picked } = fields;
  if (picked === null) return { manual: on };
  if (on) return { manual: on, latText: String(picked.lat), lonText: String(picked.lon) };
  return picked.name === fields.place ? { manual: on } : { manual: on, picked: null };
}

function reduce(state: BirthFormState, action: Action): BirthFormState {
  switch (action.type) {
    case 'edit':
      return withFields(state, { [action.field]: action.value });
    case 'cityTyped':
      return withFields(state, { place: action.text, picked: null });
    case 'cityPicked':
      return withFields(state, { place: action.city.name, picked: action.city });
    case 'manual':
      return withFields(state, toggleManual(state.fields, action.on));
    case 'option':
      return withFields(state, action.option);
    case 'refused':
      return { ...state, error: action.error };
    case 'requested':
      return { ...state, busy: true, error: null };
    case 'answered':
      return { ...state, shown: action.shown, busy: false };
    case 'failed':
      return { ...state, shown: null, error: action.error, busy: false };
  }
}

/** The request the form's fields make, or the message that says what to mend first. */
export function birthRequest(fields: BirthFields): { input: NatalInput } | { error: string } {
  const { name, date, time, houseSystem, theme } = fields;
  if (fields.manual) {
    const offset = parseOffset(fields.offsetText);
    if (!offset.ok) return { error: offset.error };
    const lat = parseCoordinate(fields.latText);
    const lon = parseCoordinate(fields.lonText);
    if (!Number.isFinite(lat) || !Number.isFinite(lon)) return { error: 'Введите широту и долготу числами.' };
    return {
      input: {
        name, date, time, place: fields.place, country: null, lat, lon, zone: null,
        offsetSeconds: offset.seconds, houseSystem, theme,
      },
    };
  }
  const city = fields.picked;
  if (city === null) return { error: 'Выберите город из списка.' };
  return {
    input: {
      name, date, time, place: city.name, country: city.country, lat: city.lat, lon: city.lon, zone: city.zone,
      offsetSeconds: null, houseSystem, theme,
    },
  };
}

export function useBirthForm() {
  const [state, dispatch] = useReducer(reduce, EMPTY_FORM);
  const requestCounter = useRef(0);

  const requestChart = (input: NatalInput) => {
    const number = ++requestCounter.current;
    const latest = () => number === requestCounter.current;
    dispatch({ type: 'requested' });
    invoke<NatalResponse>('natal_chart', { input }).then(
      (response) => {
        if (latest()) dispatch({ type: 'answered', shown: { input, response } });
      },
      (failure: unknown) => {
        if (!latest()) return;
        dispatch({ type: 'failed', error: typeof failure === 'string' ? failure : 'Не удалось построить карту.' });
      },
    );
  };

  return {
    ...state,
    edit: (field: TextField, value: string) => dispatch({ type: 'edit', field, value }),
    typeCity: (text: string) => dispatch({ type: 'cityTyped', text }),
    pickCity: (city: PlaceResult) => dispatch({ type: 'cityPicked', city }),
    toggleManualCoordinates: (on: boolean) => dispatch({ type: 'manual', on }),

    submitBirthData: () => {
      const request = birthRequest(state.fields);
      if ('error' in request) dispatch({ type: 'refused', error: request.error });
      else requestChart(request.input);
    },

    changeChartOption: (option: ChartOption) => {
      dispatch({ type: 'option', option });
      // The shown chart is drawn again from its own request, not from the
      // form, which may have been edited since.
      if (state.shown !== null) requestChart({ ...state.shown.input, ...option });
    },
  };
}
