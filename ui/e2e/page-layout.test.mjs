// The page at the window's smallest size and at a 1.5 text scale, under the
// system locales a user may have, driven with real key presses: dates are
// typed day first with a 24-hour time whatever the locale, the form-check
// messages are Russian, every control, note and table row can be scrolled
// into view uncovered while the chart keeps its place, and focus stays usable.
// Screenshots of the window go to TELLAVOR_ARTIFACT_DIR (see page.mjs).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { BACKSPACE, ENTER, TAB, fieldSelector, saveScreenshot, setField, untilRequestEnds } from './page.mjs';
import { startSession } from './webdriver.mjs';

const binary = process.env.TELLAVOR_BINARY;

// The locale alone decides: nothing more specific may override LANG.
const localeEnv = (lang) => ({ LANG: lang, LC_ALL: '', LC_TIME: '', LC_MESSAGES: '', LANGUAGE: '' });

async function withSession(env, body) {
  assert.ok(binary, 'TELLAVOR_BINARY names the program');
  const session = await startSession(binary, { env });
  try {
    await session.waitFor('return !!document.querySelector("form button[type=submit]")');
    // Fonts change every size on the page; measure once they are in.
    await session.executeAsync('const done = arguments[0]; document.fonts.ready.then(() => done(true));');
    await body(session);
  } finally {
    await session.close();
  }
}


async function resize(session, width, height) {
  await session.setWindowRect({ width, height });
  await session.waitFor(`return window.innerWidth === ${width} && window.innerHeight === ${height}`);
}


async function focusField(session, label) {
  await session.execute(`${fieldSelector(label)}.focus();`);
}

// Every control, hint, warning, the error line and every table row of the
// sidebar: each is scrolled into view and must then lie wholly inside the
// window and be the element at its own centre. Returns what failed.
const unreachable = (session) =>
  session.execute(
    `const items = document.querySelectorAll(
       'aside input, aside select, aside button, aside .hint, aside .warning, aside [role=alert], table.positions tr');
     // Under a text scale the window's size in CSS px is fractional (innerHeight rounds it
     // down) and a scrolled item may end a fraction of a pixel past it: allow half a pixel.
     const [width, height] = [visualViewport.width + 0.5, visualViewport.height + 0.5];
     const failed = [];
     for (const item of items) {
       item.scrollIntoView({ block: 'nearest' });
       const r = item.getBoundingClientRect();
       const inside = r.top >= 0 && r.left >= 0 && r.bottom <= height && r.right <= width;
       const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
       if (!inside || !(hit === item || item.contains(hit) || hit?.control === item))
         failed.push(item.textContent.trim() || item.outerHTML.slice(0, 80));
     }
     return failed;`,
  );

// The table's cells end inside the sidebar's padding, clear of the overlay scrollbar.
const cellsClearOfScrollbar = (session) =>
  session.execute(
    `const aside = document.querySelector('aside').getBoundingClientRect();
     return [...document.querySelectorAll('table.positions td')].every((c) => c.getBoundingClientRect().right <= aside.right - 19);`,
  );

const mainRect = (session) =>
  session.execute('const r = document.querySelector("main").getBoundingClientRect(); return [r.left, r.top, r.width, r.height];');

// Clicks from the page's script: under a text scale the driver's pointer
// lands off the element it aims at.
const clickOn = (session, css) => session.execute(`document.querySelector(${JSON.stringify(css)}).click();`);

async function fillManualCoordinates(session) {
  await clickOn(session, 'input[type=checkbox]');
  await session.sendKeys(await session.find('input[placeholder="55.75"]'), '55.75');
  await session.sendKeys(await session.find('input[placeholder="37.62"]'), '37.62');
  await session.sendKeys(await session.find('input[placeholder="3, −4.5 или −04:30"]'), '3');
}

const tag = (lang) => lang.replace('.UTF-8', '');

for (const lang of ['C.UTF-8', 'en_US.UTF-8', 'ru_RU.UTF-8']) {
  test(`under LANG=${lang} the date is typed day first, checked in Russian, and the page fits 900 × 640`, async () => {
    await withSession(localeEnv(lang), async (session) => {
      // Into the date field from the one before it, as a person would.
      await focusField(session, 'Имя');
      await session.pressKeys(`${TAB}17.05.1990${TAB}14:30`);
      assert.equal(await session.execute(`return ${fieldSelector('Дата рождения')}.value`), '1990-05-17');
      assert.equal(await session.execute(`return ${fieldSelector('Местное время')}.value`), '14:30');
      await fillManualCoordinates(session);

      // Enter on the button: it is disabled while the request runs, and focus comes back to it.
      await session.execute('document.querySelector("form button[type=submit]").focus();');
      await untilRequestEnds(session, () => session.pressKeys(ENTER));
      assert.equal(await session.execute('return document.querySelector("[role=alert]")?.textContent ?? null'), null);
      assert.equal(
        await session.execute('return document.querySelector(".details .hint").textContent'),
        'Принято UTC+03:00. По Гринвичу: 1990-05-17 11:30',
      );
      assert.equal(await session.execute('return document.activeElement.textContent'), 'Построить карту');
      await saveScreenshot(session, `layout-manual-${tag(lang)}-1280x860.png`);

      await resize(session, 900, 640);
      const chartPlace = await mainRect(session);
      assert.deepEqual(await unreachable(session), []);
      assert.ok(await cellsClearOfScrollbar(session), 'a table cell reaches under the scrollbar');
      // The last row, scrolled fully into view, is the element at its centre.
      const lastRow = await session.execute(
        `const row = [...document.querySelectorAll('table.positions tr')].at(-1);
         row.scrollIntoView({ block: 'end' });
         const r = row.getBoundingClientRect();
         const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         return { name: row.firstChild.textContent, inside: r.top >= 0 && r.bottom <= innerHeight, hit: row.contains(hit) };`,
      );
      assert.deepEqual(lastRow, { name: 'Середина неба', inside: true, hit: true });
      // Scrolling the sidebar leaves the chart where it was.
      assert.deepEqual(await mainRect(session), chartPlace);
      assert.deepEqual(chartPlace, [340, 0, 560, 640]);
      await saveScreenshot(session, `layout-manual-${tag(lang)}-900x640.png`);

      // A refused submission's message comes into sight by itself, wherever the sidebar was scrolled.
      // With the sidebar at its top the line would start below the window.
      await session.execute(`${fieldSelector('Смещение от UTC, часы')}.select(); document.querySelector('aside').scrollTop = 0;`);
      await session.pressKeys(BACKSPACE + ENTER);
      const errorLine = await session.waitFor(
        `const line = document.querySelector('[role=alert]');
         if (!line) return null;
         const r = line.getBoundingClientRect();
         const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         return { text: line.textContent, inView: r.top >= 0 && r.bottom <= innerHeight && line.contains(hit) };`,
      );
      assert.deepEqual(errorLine, { text: 'Введите смещение от UTC.', inView: true });

      // Without a date the form is refused by the web view's own check, in Russian. Last in the
      // session: once the web view's message bubble has been up, the driver's screenshots of
      // a CPU-painted view never return (the window itself keeps painting).
      await setField(session, 'Дата рождения', '');
      await session.click(await session.find('form button[type=submit]'));
      assert.equal(await session.execute(`return ${fieldSelector('Дата рождения')}.validationMessage`), 'Введите дату рождения.');
      assert.equal(await session.execute('return document.activeElement.type'), 'date');
    });
  });
}

test('at 1280 × 860 with a 1.5 text scale everything is reachable and the "not found" line covers nothing', async () => {
  await withSession({ ...localeEnv('C.UTF-8'), GDK_DPI_SCALE: '1.5' }, async (session) => {
    await focusField(session, 'Имя');
    await session.pressKeys(`${TAB}17.05.1990${TAB}14:30`);
    await fillManualCoordinates(session);
    await untilRequestEnds(session, () => clickOn(session, 'form button[type=submit]'));
    assert.equal((await session.execute('return document.querySelectorAll("table.positions tr").length')), 13);
    const chartPlace = await mainRect(session);
    assert.deepEqual(await unreachable(session), []);
    assert.ok(await cellsClearOfScrollbar(session), 'a table cell reaches under the scrollbar');
    assert.deepEqual(await mainRect(session), chartPlace);
    await saveScreenshot(session, 'layout-manual-C-1280x860-scale1.5.png');

    // Back in city mode, a name that no city has.
    await clickOn(session, 'input[type=checkbox]');
    await session.sendKeys(await session.find('[role=combobox]'), 'Щщщщщ');
    await session.waitFor('return !!document.querySelector(".city-empty")');
    const covered = await session.execute(
      `const list = document.querySelector('[role=listbox]').getBoundingClientRect();
       const box = document.querySelector('input[type=checkbox]');
       box.scrollIntoView({ block: 'nearest' });
       const r = box.getBoundingClientRect();
       return { below: r.top >= document.querySelector('[role=listbox]').getBoundingClientRect().bottom,
                hit: document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) === box,
                listHeight: list.height };`,
    );
    assert.equal(covered.below, true);
    assert.equal(covered.hit, true);
    assert.ok(covered.listHeight > 0);
    await saveScreenshot(session, 'layout-not-found-C-1280x860-scale1.5.png');
  });
});
