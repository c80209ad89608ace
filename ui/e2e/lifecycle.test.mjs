// Across runs of the program: automation is off without its flag, the page's
// local storage is kept in the data folder, and a program whose folder has no
// ephemeris file still starts and reports the missing file on the first chart
// request only.
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { startSession } from './webdriver.mjs';

const binary = process.env.TELLAVOR_BINARY;

async function withSession(program, body) {
  const session = await startSession(program);
  try {
    await session.waitFor('return document.readyState === "complete" && !!window.webkit?.messageHandlers?.ipc');
    return await body(session);
  } finally {
    await session.close();
  }
}

test('without --automation the program cannot be driven', async () => {
  await assert.rejects(startSession(binary, { args: [], sessionTimeoutMs: 4000 }), { name: 'TimeoutError' });
});

test('local storage survives a restart of the program', async () => {
  const stamp = String(Date.now());
  await withSession(binary, (s) => s.execute(`localStorage.setItem('e2eProbe', arguments[0]); return null;`, [stamp]));
  const kept = await withSession(binary, (s) => s.execute(`return localStorage.getItem('e2eProbe');`));
  assert.equal(kept, stamp);
});

test('without the ephemeris file the program starts and the first chart request says so', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tellavor-e2e-'));
  try {
    const program = join(dir, 'tellavor');
    copyFileSync(binary, program);
    const answers = await withSession(program, async (s) => [
      await s.invoke('search_places', { query: 'Париж' }),
      await s.invoke('natal_chart', {
        input: {
          name: '', date: '2000-01-01', time: '12:00', place: '', country: null, lat: 95, lon: 0,
          zone: null, offsetSeconds: 0, houseSystem: 'placidus', theme: 'tellavor',
        },
      }),
    ]);
    assert.ok(answers[0].ok, answers[0].error);
    assert.equal(
      answers[1].error,
      `Не удалось открыть файл эфемерид: opening DE441 data at ${join(dir, 'de441-1800-2200.ephem')}: ` +
        'JPL: Io("No such file or directory (os error 2)")');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
