// Across runs of the program: automation is off without its flag, the page's
// local storage is kept in the data folder, a program whose folder has no
// ephemeris file still starts and reports the missing file on the first chart
// request only, and the process plugin's restart starts the program again.
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { startSession } from './webdriver.mjs';

const binary = process.env.TELLAVOR_BINARY;

// Processes whose parent is `pid` (Linux /proc).
function childrenOf(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      if (stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1] === String(pid)) out.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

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

test('the process plugin restarts the same executable with the same arguments', async () => {
  const session = await startSession(binary);
  try {
    await session.waitFor('return document.readyState === "complete" && !!window.webkit?.messageHandlers?.ipc');
    const [program] = childrenOf(session.driverPid);
    const cmdline = readFileSync(`/proc/${program}/cmdline`, 'utf8');
    const before = new Set(childrenOf(program));  // the web view's own processes
    // The window goes at once, so the answer may never arrive; the driver loses its page.
    await session.execute(
      `window.webkit.messageHandlers.ipc.postMessage({ cmd: 'plugin:process|restart', args: {} }).catch(() => {});
       return null;`).catch(() => {});
    let started = [];
    for (let i = 0; i < 100 && started.length === 0; ++i) {
      await new Promise((r) => setTimeout(r, 100));
      started = childrenOf(program).filter((pid) => !before.has(pid));
    }
    assert.ok(started.length > 0, 'the restarted program starts a new web view');
    assert.equal(readFileSync(`/proc/${program}/cmdline`, 'utf8'), cmdline);
  } finally {
    session.killAll();
  }
});
