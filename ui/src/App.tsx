// The page's root: the sidebar with the birth-data form, its error line and
// the details of the shown chart, and the main area with the chart itself.
// The form's state and its requests live in useBirthForm.
import { useEffect, useRef, type FormEvent, type ReactNode } from 'react';
import { CityCombobox } from './CityCombobox';
import { useFocusAfterBusy } from './focus';
import { ChartView, Details } from './ResultView';
import type { HouseSystem } from './types';
import { useBirthForm, type TextField } from './useBirthForm';
import { EARLIEST_DATE, LATEST_DATE, dateMessage, explainInvalid, timeMessage } from './validation';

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
  const form = useBirthForm();
  const { fields, shown, error, busy } = form;
  const submitButton = useRef<HTMLButtonElement>(null);
  useFocusAfterBusy(busy, submitButton);
  const errorLine = useRef<HTMLParagraphElement>(null);
  // Below a tall form the line may start out of sight in the scrolling sidebar.
  useEffect(() => {
    errorLine.current?.scrollIntoView?.({ block: 'nearest' });
  }, [error]);

  // A plain text field bound to one of the form's texts.
  const text = (field: TextField) => ({
    value: fields[field],
    onChange: (e: { target: HTMLInputElement }) => {
      // An edit ends any message the form check gave the field.
      e.target.setCustomValidity('');
      form.edit(field, e.target.value);
    },
  });

  const submitBirthData = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    form.submitBirthData();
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
            <input type="text" placeholder="Необязательно" {...text('name')} />
          </Field>
          <div className="row">
            <Field label="Дата рождения">
              <input
                type="date" required min={EARLIEST_DATE} max={LATEST_DATE} {...text('date')}
                onInvalid={(e) => explainInvalid(e.currentTarget, dateMessage)}
              />
            </Field>
            <Field label="Местное время">
              <input type="time" required {...text('time')} onInvalid={(e) => explainInvalid(e.currentTarget, timeMessage)} />
            </Field>
          </div>
          {fields.manual ? (
            <>
              <Field label="Место">
                <input type="text" {...text('place')} />
              </Field>
              <div className="row">
                <Field label="Широта">
                  <input type="text" inputMode="decimal" placeholder="55.75" {...text('latText')} />
                </Field>
                <Field label="Долгота">
                  <input type="text" inputMode="decimal" placeholder="37.62" {...text('lonText')} />
                </Field>
              </div>
              <p className="hint">Север и восток — с плюсом, юг и запад — с минусом.</p>
              <Field label="Смещение от UTC, часы">
                <input type="text" placeholder="3, −4.5 или −04:30" {...text('offsetText')} />
              </Field>
              <p className="hint">Например: Москва 3, Лондон 0, Нью-Йорк −5. Можно и так: −04:30 или +02:56:04.</p>
            </>
          ) : (
            <CityCombobox text={fields.place} selected={fields.picked} onText={form.typeCity} onSelect={form.pickCity} />
          )}
          <label className="checkbox">
            <input type="checkbox" checked={fields.manual} onChange={(e) => form.toggleManualCoordinates(e.target.checked)} />
            Ввести координаты вручную
          </label>
          <div className="row">
            <Field label="Дома">
              <select
                value={fields.houseSystem}
                onChange={(e) => form.changeChartOption({ houseSystem: e.target.value as HouseSystem })}
              >
                {HOUSE_SYSTEMS.map(([value, label]) => (
                  <option key={value} value={value}>{label}</option>
                ))}
              </select>
            </Field>
            <Field label="Оформление">
              <select value={fields.theme} onChange={(e) => form.changeChartOption({ theme: e.target.value })}>
                {THEMES.map(([value, label]) => (
                  <option key={value} value={value}>{label}</option>
                ))}
              </select>
            </Field>
          </div>
          <button type="submit" className="primary" disabled={busy} ref={submitButton}>
            {busy ? 'Считаю…' : 'Построить карту'}
          </button>
        </form>
        {error !== null && (
          <p className="error" role="alert" ref={errorLine}>{error}</p>
        )}
        {shown !== null && <Details response={shown.response} />}
      </aside>
      <main className="main" aria-busy={busy}>
        <ChartView response={shown === null ? null : shown.response} />
      </main>
    </div>
  );
}
