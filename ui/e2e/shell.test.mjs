// The window and the built-in page: the page comes from the built-in assets,
// the window has its size and minimum, the policy is enforced, navigation away
// is refused, and the time to the first paint is measured.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';

import { startSession } from './webdriver.mjs';

const binary = process.env.TELLAVOR_BINARY;
let session;
let started;

// A local server the page must not reach: any request it sees is a policy failure.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
const requests = [];
const server = createServer((req, res) => {
  requests.push(req.url);
  res.writeHead(200, { 'content-type': req.url.endsWith('.png') ? 'image/png' : 'text/plain',
                       'access-control-allow-origin': '*' });
  res.end(req.url.endsWith('.png') ? PNG : 'ok');
});
let origin;

before(async () => {
  assert.ok(binary, 'TELLAVOR_BINARY names the program');
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  started = Date.now();
  session = await startSession(binary);
});

after(async () => {
  await session?.close();
  server.close();
});

// Whether the X screen (the window on Xvfb's black root) shows drawn content: its
// pixels, after the XWD header and colour map, hold many different byte values.
// Read from the X server because the web view itself sometimes neither records a
// paint entry nor answers snapshots while its window is fully drawn.
function screenShowsContent() {
  const xwd = execFileSync('xwd', ['-root', '-silent'], { maxBuffer: 64 << 20 });
  const headerSize = xwd.readUInt32BE(0);
  const colours = xwd.readUInt32BE(76);
  return new Set(xwd.subarray(headerSize + 12 * colours)).size > 16;
}

test('the window shows index.html from the built-in assets', async () => {
  await session.waitFor('return document.readyState === "complete"');
  assert.equal(await session.url(), 'tellavor://localhost/index.html');
  assert.equal(await session.title(), 'Tellavor');
  // The web view now and then paints the page without ever recording a paint
  // entry (seen under load, the window fully drawn); then the X screen shows it.
  const paintEntry = `const p = performance.getEntriesByType('paint');
                      return p.length ? performance.timeOrigin + p[0].startTime : null;`;
  const end = Date.now() + 15000;
  let paint = null;
  let drawnBy = null;
  while (paint === null && drawnBy === null) {
    paint = await session.execute(paintEntry);
    if (paint === null && screenShowsContent()) {
      drawnBy = Date.now();
      paint = await session.execute(paintEntry);
    }
    assert.ok(Date.now() < end, 'the page is drawn in the window');
  }
  console.log(paint !== null
    ? `time from start to first paint: ${Math.round(paint - started)} ms`
    : `no paint entry recorded; the page was drawn within ${drawnBy - started} ms of the start`);
});

test('the window opens at 1280 x 860 and keeps at least 900 x 640', async () => {
  const rect = await session.windowRect();
  assert.equal(rect.width, 1280);
  assert.equal(rect.height, 860);
  await session.setWindowRect({ width: 400, height: 300 });
  const small = await session.windowRect();
  assert.ok(small.width >= 900 && small.height >= 640, JSON.stringify(small));
});

test('assets load with their types, and a missing path is refused', async () => {
  const got = await session.executeAsync(
    `const done = arguments[0];
     const out = {};
     const sheet = [...document.styleSheets].find((s) => s.href);
     out.css = sheet ? sheet.cssRules.length > 0 : 'no sheet';
     const script = document.querySelector('script[type=module][src]');
     const tryImport = (src) => import(src).then(() => 'module', () => 'refused');
     Promise.all([
       tryImport(script.src),
       tryImport(sheet.href),
       new Promise((resolve) => {
         const s = document.createElement('script');
         s.src = '/no/such/file.js';
         s.onload = () => resolve('loaded');
         s.onerror = () => resolve('refused');
         document.head.appendChild(s);
       }),
     ]).then(([js, css, missing]) => { out.js = js; out.cssAsModule = css; out.missing = missing; done(out); });`);
  // A module script runs only when served as JavaScript, and a style sheet never is.
  assert.deepEqual(got, { css: true, js: 'module', cssAsModule: 'refused', missing: 'refused' });
});

test('the policy refuses other origins and eval, and allows inline styles', async () => {
  const got = await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     const out = {};
     try { eval('1'); out.eval = 'ran'; } catch { out.eval = 'refused'; }
     const img = new Image();
     img.onload = () => { out.img = 'loaded'; finish(); };
     img.onerror = () => { out.img = 'refused'; finish(); };
     img.src = arguments[1] + '/a.png';
     const d = document.createElement('div');
     d.style.width = '123px';
     document.body.appendChild(d);
     out.inline = getComputedStyle(d).width;
     fetch(arguments[1] + '/data').then(() => { out.fetch = 'ran'; finish(); },
                                        () => { out.fetch = 'refused'; finish(); });
     let n = 0;
     function finish() { if (++n === 2) done(out); }`, [origin]);
  assert.deepEqual(got, { eval: 'refused', img: 'refused', inline: '123px', fetch: 'refused' });
  assert.deepEqual(requests, []);
});

test('the policy keeps the page off the local ipc.localhost origin', async () => {
  // Whatever listens on that origin's port, the policy refuses the request
  // before it is made, and says which directive did.
  const got = await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     let violated = null;
     document.addEventListener('securitypolicyviolation', (e) => { violated = e.violatedDirective; });
     fetch('http://ipc.localhost/').then(() => 'ran', () => 'refused')
       .then((fetched) => setTimeout(() => done({ fetched, violated }), 100));`);
  assert.deepEqual(got, { fetched: 'refused', violated: 'connect-src' });
});

test('navigation away from the built-in origin and new windows are refused', async () => {
  await session.execute(`window.location.href = arguments[0] + '/page'; return null;`, [origin]);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await session.url(), 'tellavor://localhost/index.html');
  const opened = await session.execute(`return window.open('tellavor://localhost/index.html') === null;`);
  assert.equal(opened, true);
  assert.deepEqual(requests, []);
});
