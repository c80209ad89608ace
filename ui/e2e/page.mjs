// What the end-to-end scripts do to the page: find a form field by its label,
// set a field's value as its own control would, and wait for a chart request
// to end.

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
