// The result of the latest successful request: the chart SVG in the main
// area, and in the sidebar the applied offset with the UTC time, the notes
// about the time conversion and the table of positions.
import type { NatalResponse } from './types';
import { bodyName, formatPosition, houseOf } from './positions';

export function ChartView({ response }: { response: NatalResponse | null }) {
  if (response === null) {
    return <p className="placeholder">Введите данные рождения, и здесь появится карта.</p>;
  }
  // The chart's SVG writer escapes every text it writes (the typed name and
  // place included), so its markup goes in as it is.
  return <div className="chart" dangerouslySetInnerHTML={{ __html: response.svg }} />;
}

function nonEmpty(text: string | null): text is string {
  return typeof text === 'string' && text !== '';
}

export function Details({ response }: { response: NatalResponse }) {
  const { chart } = response;
  const houses = chart.houses;
  const utc = chart.datetime_utc.slice(0, 16).replace('T', ' ');
  return (
    <div className="details">
      <p className="hint">
        Принято {response.offset}. По Гринвичу: {utc}
      </p>
      {response.ambiguous && (
        <p className="warning">
          В эту ночь часы переводили назад, и такое время было дважды. Взято первое.
          {nonEmpty(response.secondOffset) &&
            ` Второе смещение ${response.secondOffset} — его можно ввести вручную.`}
        </p>
      )}
      {response.housesMissing && (
        <p className="warning">
          Для этой широты выбранная система домов не определена. Карта построена без домов.
        </p>
      )}
      {nonEmpty(response.longitudeOffset) && (
        <p className="warning">
          {'До 1 июля 1919 года в России часы могли идти по местному времени. Сейчас применено смещение часового пояса, по долготе города было бы '}
          {response.longitudeOffset}. Его можно ввести вручную.
        </p>
      )}
      {nonEmpty(response.oldStyle) && (
        <p className="hint">
          {'Дата нужна по новому стилю: она раньше 14 февраля 1918 года. Если это старый стиль, по новому будет '}
          {response.oldStyle}.
        </p>
      )}
      <table className="positions">
        <tbody>
          {chart.bodies.map((body, i) => {
            const house = houses === null ? null : houseOf(body.lon, houses.cusps);
            return (
            <tr key={i}>
              <th scope="row">{bodyName(body.body)}</th>
              <td>
                {formatPosition(body.lon)}
                {body.retrograde && <span title="Ретроградность"> R</span>}
              </td>
              <td>{house !== null && `${house} дом`}</td>
            </tr>
            );
          })}
          {houses !== null && (
            <>
              <tr>
                <th scope="row">Асцендент</th>
                <td colSpan={2}>{formatPosition(houses.asc)}</td>
              </tr>
              <tr>
                <th scope="row">Середина неба</th>
                <td colSpan={2}>{formatPosition(houses.mc)}</td>
              </tr>
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}
