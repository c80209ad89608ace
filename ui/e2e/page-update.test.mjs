// The update button in the real program: a manual check goes through the
// shell's updater and ends in the card with "Закрыть", whether the build's
// endpoint answers "no update" or cannot be reached (no network in tests).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { ESCAPE } from './page.mjs';
import { startSession } from './webdriver.mjs';

const binary = process.env.TELLAVOR_BINARY;
let session;

before(async () => {
  assert.ok(binary, 'TELLAVOR_BINARY names the program');
  session = await startSession(binary);
  await session.waitFor('return !!document.querySelector("button[aria-label=\'Проверить обновления\']")');
});

after(async () => {
  await session?.close();
});

test('a manual check reports its outcome in the card, and "Закрыть" closes it', async () => {
  const button = await session.find('button[aria-label="Проверить обновления"]');
  assert.equal(await session.text(button), '⋯');
  // Let the automatic check of the first second pass (it shows nothing).
  await session.waitFor('return performance.now() > 1500 && !document.querySelector("button[aria-label=\'Проверить обновления\']").disabled', 20000);
  await session.click(button);
  const card = await session.waitFor(
    `const card = document.querySelector('.update-card');
     return card && [...card.querySelectorAll('button')].some((b) => b.textContent === 'Закрыть') ? card.textContent : null;`,
    20000,
  );
  assert.ok(
    [
      'У вас последняя версия.Закрыть',
      'Не удалось проверить обновления. Проверьте подключение к интернету и попробуйте ещё раз.Закрыть',
    ].includes(card),
    card,
  );
  assert.equal(await session.execute('return document.querySelector(".update-card").getAttribute("role")'), 'status');
  await session.click(await session.find('.update-card button'));
  assert.equal(await session.execute('return document.querySelector(".update-card")'), null);
  assert.equal(await session.execute('return localStorage.getItem("updateReminder")'), null);
  // Focus goes back to the button that opened the card.
  assert.equal(await session.execute('return document.activeElement.getAttribute("aria-label")'), 'Проверить обновления');
});

test('Escape closes the card, and focus stays on the update button', async () => {
  const button = await session.find('button[aria-label="Проверить обновления"]');
  await session.click(button);
  await session.waitFor(
    `const card = document.querySelector('.update-card');
     return card && [...card.querySelectorAll('button')].some((b) => b.textContent === 'Закрыть');`,
    20000,
  );
  await session.pressKeys(ESCAPE);
  assert.equal(await session.execute('return document.querySelector(".update-card")'), null);
  assert.equal(await session.execute('return document.activeElement.getAttribute("aria-label")'), 'Проверить обновления');
});
