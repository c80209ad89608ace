// Keeps keyboard focus usable when the control that had it is disabled for a
// while (the web view then moves focus to the page body).
import { useEffect, useRef, type RefObject } from 'react';

/** Once `busy` ends, focus `target` again if focus was left on nothing. */
export function useFocusAfterBusy(busy: boolean, target: RefObject<HTMLElement | null>) {
  const wasBusy = useRef(busy);
  useEffect(() => {
    if (wasBusy.current && !busy && focusIsLost()) target.current?.focus();
    wasBusy.current = busy;
  }, [busy, target]);
}

export function focusIsLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body;
}
