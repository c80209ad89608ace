// The page in the real program, used as a person would: a city found by
// typing and picked with the keyboard, a chart with its thirteen table rows,
// manual coordinates with an offset, and a local time that never existed.
// Screenshots of the window go to TELLAVOR_ARTIFACT_DIR (see page.mjs).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  ARROW_DOWN,
  ARROW_UP,
  BACKSPACE,
  ENTER,
  ESCAPE,
  saveScreenshot,
  setField,
  typeBirth,
  untilRequestEnds,
} from './page.mjs';
import { startSession } from './webdriver.mjs';

const binary = process.env.TELLAVOR_BINARY;
let session;

before(async () => {
  assert.ok(binary, 'TELLAVOR_BINARY names the program');
  session = await startSession(binary);
  await session.waitFor('return !!document.querySelector("form button[type=submit]")');
});

after(async () => {
  await session?.close();
});



const tableRows = () =>
  session.execute(
    `return [...document.querySelectorAll('table.positions tr')].map((r) => [...r.children].map((c) => c.textContent));`,
  );

const errorLine = () => session.execute('return document.querySelector("[role=alert]")?.textContent ?? null');

// Submits the form and waits for the request to end.
const submit = () =>
  untilRequestEnds(session, () => session.execute('document.querySelector("form button[type=submit]").click()'));

test('a city picked with the keyboard gives the chart and thirteen rows', async () => {
  const city = await typeBirth(session, 'москва');
  const options = await session.execute(
    'return [...document.querySelectorAll("[role=listbox] [role=option]")].map((o) => o.textContent)',
  );
  assert.equal(options[0], 'МоскваРоссия');
  await saveScreenshot(session, 'page-list-1280x860.png');
  // With the list hidden, Enter submits the form, which has no city yet.
  await session.sendKeys(city, ESCAPE);
  await session.sendKeys(city, ENTER);
  await session.waitFor('return document.querySelector("[role=alert]")');
  assert.equal(await errorLine(), 'Выберите город из списка.');
  await session.sendKeys(city, BACKSPACE + 'а');
  await session.waitFor('return document.querySelector("[role=combobox]").getAttribute("aria-expanded") === "true"');
  // Down then up comes back to the first city; Enter picks it and does not submit.
  await session.sendKeys(city, ARROW_DOWN);
  await session.sendKeys(city, ARROW_UP);
  await session.sendKeys(city, ENTER);
  assert.equal(await session.execute('return document.querySelector("[role=combobox]").value'), 'Москва');
  assert.equal(await session.execute('return document.querySelector(".city-hint")?.textContent'), 'Россия');
  assert.equal(await session.execute('return document.querySelector("main .chart")'), null);

  await submit();
  assert.equal(await errorLine(), null);
  assert.equal(await session.execute('return document.querySelector("main .chart > svg")?.tagName.toLowerCase()'), 'svg');
  const rows = await tableRows();
  assert.equal(rows.length, 13);
  assert.deepEqual(rows.map((r) => r[0]), [
    'Солнце', 'Луна', 'Меркурий', 'Венера', 'Марс', 'Юпитер', 'Сатурн', 'Уран', 'Нептун', 'Плутон',
    'Северный узел', 'Асцендент', 'Середина неба',
  ]);
  assert.match(rows[0][1], /^2[56]°\d\d′ Телец$/);
  assert.match(rows[0][2], /^\d{1,2} дом$/);
  assert.equal(
    await session.execute('return document.querySelector(".details .hint").textContent'),
    'Принято UTC+04:00. По Гринвичу: 1990-05-17 10:30',
  );
  await saveScreenshot(session, 'page-chart-1280x860.png');
  await session.setWindowRect({ width: 900, height: 640 });
  await session.waitFor('return window.innerWidth <= 900');
  await saveScreenshot(session, 'page-chart-900x640.png');
  await session.setWindowRect({ width: 1280, height: 860 });
});

test('manual coordinates with an offset', async () => {
  await session.click(await session.find('input[type=checkbox]'));
  // The picked city fills the coordinates.
  assert.equal(await session.execute('return document.querySelector("input[placeholder=\'55.75\']").value'), '55.75204');
  const offset = await session.find('input[placeholder="3, −4.5 или −04:30"]');
  await session.sendKeys(offset, '−04:30');
  await submit();
  assert.equal(await errorLine(), null);
  assert.equal(
    await session.execute('return document.querySelector(".details .hint").textContent'),
    'Принято UTC−04:30. По Гринвичу: 1990-05-17 19:00',
  );
  assert.equal((await tableRows()).length, 13);
  await saveScreenshot(session, 'page-manual-1280x860.png');
  await session.click(await session.find('input[type=checkbox]'));
});

test('a local time inside a clock change gap gives its message', async () => {
  await setField(session, 'Дата рождения', '2010-03-28');
  await setField(session, 'Местное время', '02:30');
  await submit();
  assert.equal(
    await errorLine(),
    'Такого времени в этом месте не было: в этот момент переводили часы вперёд. Проверьте время или задайте смещение от UTC вручную.',
  );
  // A failed request clears the chart.
  assert.equal(await session.execute('return document.querySelector("main .chart")'), null);
  assert.equal((await tableRows()).length, 0);
});
