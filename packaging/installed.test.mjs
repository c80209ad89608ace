// The installed program, started through its bin/ link as a desktop would
// start it: the page draws a chart for a city (so the ephemeris file beside
// the executable was found through the link), and the window's WM_CLASS is
// the desktop entry's StartupWMClass.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { ENTER, typeBirth } from '../ui/e2e/page.mjs';
import { startSession } from '../ui/e2e/webdriver.mjs';

const root = process.env.TELLAVOR_INSTALL_ROOT;
const binary = process.env.TELLAVOR_BINARY;
let session;

before(async () => {
  assert.ok(root && binary, 'TELLAVOR_INSTALL_ROOT and TELLAVOR_BINARY name the installed tree');
  session = await startSession(binary);
  await session.waitFor('return !!document.querySelector("form button[type=submit]")');
});

after(async () => {
  await session?.close();
});


test('the installed program draws a chart', async () => {
  const city = await typeBirth(session, 'москва');
  await session.sendKeys(city, ENTER);
  assert.equal(await session.execute('return document.querySelector("[role=combobox]").value'), 'Москва');
  await session.execute('document.querySelector("form button[type=submit]").click()');
  const drawn = await session.waitFor(
    `return document.querySelector("main .chart > svg") ? "chart"
       : document.querySelector("[role=alert]")?.textContent`, 30000);
  assert.equal(drawn, 'chart');
  assert.equal(await session.execute('return document.querySelectorAll("table.positions tr").length'), 13);
});

test('the window class is the desktop entry StartupWMClass', () => {
  const entry = readFileSync(join(root, 'usr/share/applications/com.tellavor.desktop.desktop'), 'utf8');
  const wmClass = entry.match(/^StartupWMClass=(.*)$/m)?.[1];
  assert.ok(wmClass, 'the desktop entry names StartupWMClass');
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  const ids = [...tree.matchAll(/^\s*(0x[0-9a-f]+) "Tellavor":/gm)].map((m) => m[1]);
  assert.ok(ids.length > 0, 'a window titled Tellavor is mapped');
  const classes = ids.map((id) => execFileSync('xprop', ['-id', id, 'WM_CLASS'], { encoding: 'utf8' }).trim());
  assert.ok(classes.includes(`WM_CLASS(STRING) = "${wmClass}", "${wmClass}"`), classes.join('\n'));
});
