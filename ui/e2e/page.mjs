// What the end-to-end scripts do to the page: the keys they press, find a form field by its label,
// set a field's value as its own control would, fill in a birth and type a
// city, wait for a chart request to end, and keep a screenshot of the window.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// WebDriver's codes of the keys the scripts press.
export const TAB = '\uE004';
export const ENTER = '\uE007';
export const ESCAPE = '\uE00C';
export const BACKSPACE = '\uE003';
export const ARROW_UP = '\uE013';
export const ARROW_DOWN = '\uE015';

// A page expression for the input under the label whose text is `label`.
export const fieldSelector = (label) =>
  `[...document.querySelectorAll('label')].find((l) => l.firstChild && l.firstChild.textContent === ${JSON.stringify(label)}).querySelector('input')`;

// Sets a field's value the way the control itself would, so that the page
// sees an input event (the date and time fields are the web view's own controls).
export function setField(session, label, value) {
  return session.execute(
    `const field = ${fieldSelector(label)};
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, arguments[0]);
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    [value],
  );
}

// Fills in Анна, 1990-05-17 14:30 and types `query` into the city field until
// the list offers a city; returns the city field.
export async function typeBirth(session, query) {
  await setField(session, 'Имя', 'Анна');
  await setField(session, 'Дата рождения', '1990-05-17');
  await setField(session, 'Местное время', '14:30');
  const city = await session.find('[role=combobox]');
  await session.click(city);
  await session.sendKeys(city, query);
  await session.waitFor('return document.querySelectorAll("[role=listbox] [role=option][id]").length > 0');
  return city;
}

// Runs `action` and waits until the chart request it starts has ended: the
// main area is marked busy while a request runs.
export async function untilRequestEnds(session, action) {
  await session.execute(
    `const main = document.querySelector('main');
     window.__requestEnded = false;
     let busy = false;
     const observer = new MutationObserver(() => {
       if (main.getAttribute('aria-busy') === 'true') busy = true;
       else if (busy) { window.__requestEnded = true; observer.disconnect(); }
     });
     observer.observe(main, { attributes: true, attributeFilter: ['aria-busy'] });`,
  );
  await action();
  await session.waitFor('return window.__requestEnded', 30000);
}

// Saves the window as <TELLAVOR_ARTIFACT_DIR>/<name> (nothing without the
// folder). The driver's snapshot shows what was last painted, so the page
// paints its latest changes (an open list, a new chart) first.
export async function saveScreenshot(session, name) {
  const artifacts = process.env.TELLAVOR_ARTIFACT_DIR;
  if (!artifacts) return;
  await session.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');
  mkdirSync(artifacts, { recursive: true });
  const png = await session.screenshot();
  if (png === null) {
    console.log(`no screenshot ${name}: the web view did not answer`);
    return;
  }
  writeFileSync(join(artifacts, name), Buffer.from(png, 'base64'));
}
