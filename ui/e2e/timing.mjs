// Prints how long the real program takes from the click on «Построить карту»
// to the chart painted (two animation frames after the new SVG is in the
// page): the first chart after a fresh start (median of 3 starts) and later
// charts (median of 10). With --timeline it also prints, for the first chart
// of each start, the page's and the shell's marks relative to the click.
// Not a test: it prints figures and never fails on them.
//
//   TELLAVOR_BINARY=build/tellavor xvfb-run -a -s "-screen 0 1400x1000x24" node ui/e2e/timing.mjs [--timeline]
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { startSession } from './webdriver.mjs';
import { setField } from './page.mjs';

const binary = resolve(process.env.TELLAVOR_BINARY ?? 'build/tellavor');
const showTimeline = process.argv.includes('--timeline');
const STARTS = 3;
const LATER = 10;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const ms = (v) => `${v.toFixed(1)} ms`;


// Clicks the submit button and resolves with the milliseconds until the
// chart's new SVG is in the page and two frames have been painted after it,
// with the page's marks of that request (relative to the click).
function timedClick(session) {
  return session.executeAsync(
    `const done = arguments[0];
     const main = document.querySelector('main');
     performance.clearMarks();
     let finished = false;
     const observer = new MutationObserver(() => {
       if (finished || !main.querySelector('.chart > svg')) return;
       finished = true;
       observer.disconnect();
       const inDom = performance.now();
       requestAnimationFrame(() => requestAnimationFrame(() => {
         const painted = performance.now();
         const marks = performance.getEntriesByType('mark')
           .map((m) => [m.name, m.startTime - start]);
         marks.push(['svg in the page', inDom - start], ['painted', painted - start]);
         done({ elapsed: painted - start, clickEpoch: performance.timeOrigin + start, marks });
       }));
     });
     observer.observe(main, { childList: true, subtree: true });
     const start = performance.now();
     document.querySelector('form button[type=submit]').click();`,
  );
}

// The shell's lines "<epoch ms> <event>" written since `fromEpoch`, relative to it.
function shellMarks(logFile, fromEpoch) {
  let text = '';
  try {
    text = readFileSync(logFile, 'utf8');
  } catch {
    return [];
  }
  return text.split('\n').filter(Boolean).map((line) => {
    const space = line.indexOf(' ');
    return [`shell: ${line.slice(space + 1)}`, Number(line.slice(0, space)) - fromEpoch];
  });
}

async function fillForm(session) {
  await session.waitFor('return !!document.querySelector("form button[type=submit]") && !!window.webkit?.messageHandlers?.ipc');
  await session.execute('document.querySelector("input[type=checkbox]").click()');
  await setField(session, 'Имя', 'Анна');
  await setField(session, 'Дата рождения', '1990-05-17');
  await setField(session, 'Местное время', '14:30');
  await setField(session, 'Место', 'Москва');
  await setField(session, 'Широта', '55.75');
  await setField(session, 'Долгота', '37.62');
  await setField(session, 'Смещение от UTC, часы', '4');
}

async function run() {
  const firsts = [];
  const laters = [];
  for (let start = 0; start < STARTS; ++start) {
    const home = mkdtempSync(join(tmpdir(), 'tellavor-timing-'));
    const logFile = join(home, 'shell-timing.log');
    process.env.XDG_DATA_HOME = join(home, 'data');
    process.env.XDG_CACHE_HOME = join(home, 'cache');
    process.env.TELLAVOR_TIMING_LOG = logFile;
    const launched = Date.now();
    const session = await startSession(binary);
    try {
      await fillForm(session);
      const first = await timedClick(session);
      firsts.push(first.elapsed);
      if (showTimeline) {
        console.log(`start ${start + 1}: first chart ${ms(first.elapsed)} (shell marks before the click are start-up)`);
        const rows = [...first.marks.map(([n, t]) => [`page: ${n}`, t]), ...shellMarks(logFile, first.clickEpoch)]
          .filter(([, t]) => t > -(Date.now() - launched))
          .sort((a, b) => a[1] - b[1]);
        for (const [name, t] of rows) console.log(`  ${t.toFixed(1).padStart(9)}  ${name}`);
      }
      if (start === STARTS - 1) {
        for (let i = 0; i < LATER; ++i) {
          await setField(session, 'Местное время', `15:${String(10 + i).padStart(2, '0')}`);
          const later = await timedClick(session);
          laters.push(later.elapsed);
          if (showTimeline && i === LATER - 1) {
            console.log(`later chart ${ms(later.elapsed)}`);
            for (const [name, t] of later.marks) console.log(`  ${t.toFixed(1).padStart(9)}  page: ${name}`);
          }
        }
      }
    } finally {
      await session.close();
      rmSync(home, { recursive: true, force: true, maxRetries: 5 });
    }
  }
  console.log(`first chart, click to paint: median ${ms(median(firsts))} of ${STARTS} fresh starts (${firsts.map(ms).join(', ')})`);
  console.log(`later chart, click to paint: median ${ms(median(laters))} of ${LATER} (${laters.map(ms).join(', ')})`);
}

run().catch((e) => {
  console.error(e);
  process.exit(1);
});
