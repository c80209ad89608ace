// The page's root: the sidebar with the birth-data form, its error line and
// the details of the shown chart, and the main area with the chart itself.
// Only the latest chart request may change what is shown.
import { useRef, useState, type FormEvent, type ReactNode } from 'react';
import { CityCombobox } from './CityCombobox';
import { invoke } from './invoke';
import { parseCoordinate, parseOffset } from './parse';
import { ChartView, Details } from './ResultView';
import type { HouseSystem, NatalInput, NatalResponse, PlaceResult } from './types';

const HOUSE_SYSTEMS: ReadonlyArray<[HouseSystem, string]> = [
  ['placidus', 'Плацидус'],
  ['koch', 'Кох'],
];

const THEMES: ReadonlyArray<[string, string]> = [
  ['tellavor', 'Tellavor'],
  ['iris', 'Iris'],
  ['eclipse', 'Eclipse'],
  ['classic', 'Classic'],
  ['slate', 'Slate'],
  ['ink', 'Ink'],
];

interface ShownResult {
  input: NatalInput;
  response: NatalResponse;
}

type ChartOption = { houseSystem: HouseSystem } | { theme: string };

export interface AppProps {
  /** Stands in the header beside the heading (the update button and card). */
  header?: ReactNode;
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="field">
      {label}
      {children}
    </label>
  );
}

export function App({ header }: AppProps) {
  const [name, setName] = useState('');
  const [date, setDate] = useState('');
  const [time, setTime] = useState('');
  const [place, setPlace] = useState('');
  const [picked, setPicked] = useState<PlaceResult | null>(null);
  const [manual, setManual] = useState(false);
  const [latText, setLatText] = useState('');
  const [lonText, setLonText] = useState('');
  const [offsetText, setOffsetText] = useState('');
  const [houseSystem, setHouseSystem] = useState<HouseSystem>('placidus');
  const [theme, setTheme] = useState('tellavor');
  const [shown, setShown] = useState<ShownResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const requestCounter = useRef(0);

  const requestChart = (input: NatalInput) => {
    const number = ++requestCounter.current;
    const latest = () => number === requestCounter.current;
    setBusy(true);
    setError(null);
    invoke<NatalResponse>('natal_chart', { input }).then(
      (response) => {
        if (!latest()) return;
        setShown({ input, response });
        setBusy(false);
      },
      (failure: unknown) => {
        if (!latest()) return;
        setShown(null);
        setError(typeof failure === 'string' ? failure : 'Не удалось построить карту.');
        setBusy(false);
      },
    );
  };

  const submitBirthData = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (manual) {
      const lat = parseCoordinate(latText);
      const lon = parseCoordinate(lonText);
      const offset = parseOffset(offsetText);
      if (!offset.ok) {
        setError(offset.error);
        return;
      }
      if (!Number.isFinite(lat) || !Number.isFinite(lon)) {
        setError('Введите широту и долготу числами.');
        return;
      }
      requestChart({
        name, date, time,
        place,
        country: null,
        lat, lon,
        zone: null,
        offsetSeconds: offset.seconds,
        houseSystem, theme,
      });
      return;
    }
    if (picked === null) {
      setError('Выберите город из списка.');
      return;
    }
    requestChart({
      name, date, time,
      place: picked.name,
      country: picked.country,
      lat: picked.lat,
      lon: picked.lon,
      zone: picked.zone,
      offsetSeconds: null,
      houseSystem, theme,
    });
  };

  const changeChartOption = (option: ChartOption) => {
    if ('houseSystem' in option) setHouseSystem(option.houseSystem);
    else setTheme(option.theme);
    // The shown chart is drawn again from its own request, not from the
    // form, which may have been edited since.
    if (shown !== null) requestChart({ ...shown.input, ...option });
  };

  const toggleManualCoordinates = (on: boolean) => {
    setManual(on);
    if (picked === null) return;
    if (on) {
      setLatText(String(picked.lat));
      setLonText(String(picked.lon));
    } else if (picked.name !== place) {
      setPicked(null);
    }
  };

  return (
    <div className="app">
      <aside className="sidebar">
        <header className="sidebar-header">
          <h1>Натальная карта</h1>
          {header}
        </header>
        <form className="form" onSubmit={submitBirthData}>
          <Field label="Имя">
            <input type="text" placeholder="Необязательно" value={name} onChange={(e) => setName(e.target.value)} />
          </Field>
          <div className="row">
            <Field label="Дата рождения">
              <input type="date" required min="1800-01-01" max="2200-12-31" value={date} onChange={(e) => setDate(e.target.value)} />
            </Field>
            <Field label="Местное время">
              <input type="time" required value={time} onChange={(e) => setTime(e.target.value)} />
            </Field>
          </div>
          {manual ? (
            <>
              <Field label="Место">
                <input type="text" value={place} onChange={(e) => setPlace(e.target.value)} />
              </Field>
              <div className="row">
                <Field label="Широта">
                  <input type="text" inputMode="decimal" placeholder="55.75" value={latText} onChange={(e) => setLatText(e.target.value)} />
                </Field>
                <Field label="Долгота">
                  <input type="text" inputMode="decimal" placeholder="37.62" value={lonText} onChange={(e) => setLonText(e.target.value)} />
                </Field>
              </div>
              <p className="hint">Север и восток — с плюсом, юг и запад — с минусом.</p>
              <Field label="Смещение от UTC, часы">
                <input type="text" placeholder="3, −4.5 или −04:30" value={offsetText} onChange={(e) => setOffsetText(e.target.value)} />
              </Field>
              <p className="hint">Например: Москва 3, Лондон 0, Нью-Йорк −5. Можно и так: −04:30 или +02:56:04.</p>
            </>
          ) : (
            <CityCombobox
              text={place}
              selected={picked}
              onText={(text) => {
                setPlace(text);
                setPicked(null);
              }}
              onSelect={(city) => {
                setPicked(city);
                setPlace(city.name);
              }}
            />
          )}
          <label className="checkbox">
            <input type="checkbox" checked={manual} onChange={(e) => toggleManualCoordinates(e.target.checked)} />
            Ввести координаты вручную
          </label>
          <div className="row">
            <Field label="Дома">
              <select value={houseSystem} onChange={(e) => changeChartOption({ houseSystem: e.target.value as HouseSystem })}>
                {HOUSE_SYSTEMS.map(([value, label]) => (
                  <option key={value} value={value}>{label}</option>
                ))}
              </select>
            </Field>
            <Field label="Оформление">
              <select value={theme} onChange={(e) => changeChartOption({ theme: e.target.value })}>
                {THEMES.map(([value, label]) => (
                  <option key={value} value={value}>{label}</option>
                ))}
              </select>
            </Field>
          </div>
          <button type="submit" className="primary" disabled={busy}>
            {busy ? 'Считаю…' : 'Построить карту'}
          </button>
        </form>
        {error !== null && (
          <p className="error" role="alert">{error}</p>
        )}
        <div className="sidebar-scroll">
          {shown !== null && <Details response={shown.response} />}
        </div>
      </aside>
      <main className="main" aria-busy={busy}>
        <ChartView response={shown === null ? null : shown.response} />
      </main>
    </div>
  );
}
