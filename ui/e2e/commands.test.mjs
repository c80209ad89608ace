// The page's commands through the real shell: natal_chart answers a full
// response for a real city, search_places answers from the city table, and
// unknown commands and malformed arguments reject with the shell's texts.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startSession } from './webdriver.mjs';

const binary = process.env.TELLAVOR_BINARY;
let session;

before(async () => {
  assert.ok(binary, 'TELLAVOR_BINARY names the program');
  session = await startSession(binary);
  await session.waitFor('return document.readyState === "complete" && !!window.webkit?.messageHandlers?.ipc');
});

after(async () => {
  await session?.close();
});

const moscow = {
  name: 'Анна', date: '1990-05-17', time: '14:30', place: 'Москва', country: 'RU',
  lat: 55.7558, lon: 37.6173, zone: 'Europe/Moscow', offsetSeconds: null,
  houseSystem: 'placidus', theme: 'tellavor',
};

test('natal_chart answers a full response for a real city', async () => {
  const got = await session.invoke('natal_chart', { input: moscow });
  assert.ok(got.ok, got.error);
  const answer = JSON.parse(got.ok);
  assert.deepEqual(Object.keys(answer),
    ['svg', 'chart', 'offset', 'ambiguous', 'secondOffset', 'housesMissing', 'oldStyle', 'longitudeOffset']);
  assert.match(answer.svg, /^<svg[\s>]/);
  assert.equal(answer.offset, 'UTC+04:00');
  assert.equal(answer.chart.datetime_utc, '1990-05-17T10:30:00Z');
  assert.equal(answer.chart.bodies.length, 11);
  assert.equal(answer.chart.bodies[0].body, 'sun');
  assert.ok(answer.chart.bodies[0].lon > 56 && answer.chart.bodies[0].lon < 57, String(answer.chart.bodies[0].lon));
  assert.equal(answer.chart.houses.system, 'placidus');
  assert.equal(answer.chart.houses.cusps.length, 12);
  assert.equal(answer.housesMissing, false);
  assert.equal(answer.ambiguous, false);
  assert.equal(answer.secondOffset, null);
});

test('natal_chart refusals come back as the command error text', async () => {
  const got = await session.invoke('natal_chart', { input: { ...moscow, lat: 95 } });
  assert.deepEqual(got, { error: 'Широта должна быть от −90 до 90, долгота — от −180 до 180.' });
});

test('an unknown command is answered by the shell', async () => {
  assert.deepEqual(await session.invoke('Natal_Chart', { input: moscow }), { error: 'Command Natal_Chart not found' });
  assert.deepEqual(await session.invoke('plugin:nothing|x', {}), { error: 'Command plugin:nothing|x not found' });
});

test('a command name is compared whole, past a NUL character', async () => {
  assert.deepEqual(await session.invoke('natal_chart\u0000zzz', { input: moscow }),
    { error: 'Command natal_chart\\u0000zzz not found' });
  assert.deepEqual(await session.invoke('search_places\u0000', { query: 'москва' }),
    { error: 'Command search_places\\u0000 not found' });
  assert.deepEqual(await session.invoke('plugin:updater|check\u0000x', { timeout: 2000 }),
    { error: 'updater.check\\u0000x not allowed' });
});

test('malformed arguments reject with the shell text', async () => {
  const { name, ...noName } = moscow;
  assert.deepEqual(await session.invoke('natal_chart', { input: noName }),
    { error: 'invalid args `input` for command `natal_chart`: missing field `name`' });
  assert.deepEqual(await session.invoke('natal_chart', { input: 'x' }),
    { error: 'invalid args `input` for command `natal_chart`: invalid type: string "x", expected struct NatalInput' });
  assert.deepEqual(await session.invoke('search_places', { query: 7 }),
    { error: 'invalid args `query` for command `search_places`: invalid type: integer `7`, expected a string' });
});

test('search_places answers from the city table', async () => {
  const got = await session.invoke('search_places', { query: 'москва' });
  assert.ok(got.ok, got.error);
  const places = JSON.parse(got.ok);
  assert.ok(places.length >= 1 && places.length <= 8);
  assert.deepEqual(Object.keys(places[0]), ['name', 'region', 'country', 'lat', 'lon', 'zone']);
  assert.equal(places[0].name, 'Москва');
  assert.equal(places[0].zone, 'Europe/Moscow');
  assert.deepEqual(await session.invoke('search_places', { query: 'м' }), { ok: '[]' });
});

test('the plugins answer the page, and only the operations the permissions allow', async () => {
  // Whether the maker's server is reachable here or not, the check answers.
  const check = await session.invoke('plugin:updater|check', { timeout: 2000 });
  assert.ok('ok' in check || typeof check.error === 'string', JSON.stringify(check));
  assert.deepEqual(await session.invoke('plugin:updater|install', { rid: 99 }), { error: 'no such update' });
  assert.deepEqual(await session.invoke('plugin:resources|close', { rid: 99 }), { ok: 'null' });
  assert.deepEqual(await session.invoke('plugin:updater|nothing', {}), { error: 'updater.nothing not allowed' });
  assert.deepEqual(await session.invoke('plugin:process|nothing', {}), { error: 'process.nothing not allowed' });
});
