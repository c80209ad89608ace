// The "Город рождения" field: a combobox that asks `search_places` for the
// typed text once typing has paused for 120 ms, shows at most the answer's
// cities and lets the user pick one by mouse or keyboard. Only the answer to
// the current text is ever shown; the form owns the text and the picked city.
import { useEffect, useId, useState, type KeyboardEvent } from 'react';
import { invoke } from './invoke';
import { placeSubtitle } from './places';
import type { PlaceResult } from './types';

export const SEARCH_DELAY_MS = 120;

export interface CityComboboxProps {
  text: string;
  selected: PlaceResult | null;
  onText: (text: string) => void;
  onSelect: (place: PlaceResult) => void;
}

export function CityCombobox({ text, selected, onText, onSelect }: CityComboboxProps) {
  const [items, setItems] = useState<PlaceResult[] | null>(null);
  const [active, setActive] = useState(0);
  const [open, setOpen] = useState(false);
  const listId = useId();
  const inputId = useId();

  // One search run per text or picked city; the cleanup ends the run, so a
  // timer that has not fired is cancelled and a late answer is ignored.
  useEffect(() => {
    setItems(null);
    if (selected !== null || text.trim().length < 2) return;
    let current = true;
    const timer = setTimeout(() => {
      invoke<PlaceResult[]>('search_places', { query: text }).then(
        (answer) => {
          if (!current) return;
          setItems(Array.isArray(answer) ? answer : []);
          setActive(0);
        },
        () => {
          if (current) setItems([]);
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [text, selected]);

  const shown = open && items !== null;
  const count = items?.length ?? 0;

  const pickPlace = (place: PlaceResult) => {
    onSelect(place);
    setOpen(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape') {
      // Escape closes the innermost thing: a shown list, not also the update card.
      if (shown) event.preventDefault();
      setOpen(false);
      return;
    }
    if (!shown || items === null || count === 0) return;
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setActive((active + 1) % count);
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setActive((active - 1 + count) % count);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      pickPlace(items[Math.min(active, count - 1)]);
    }
  };

  return (
    <div className="city-picker">
      <label className="field" htmlFor={inputId}>
        Город рождения
        <input
          id={inputId}
          type="text"
          role="combobox"
          aria-autocomplete="list"
          aria-expanded={shown}
          aria-controls={listId}
          aria-activedescendant={shown && count > 0 ? `${listId}-${active}` : undefined}
          placeholder="Начните вводить название"
          autoComplete="off"
          spellCheck={false}
          value={text}
          onChange={(event) => {
            onText(event.target.value);
            setOpen(true);
          }}
          onFocus={() => setOpen(true)}
          onBlur={() => setOpen(false)}
          onKeyDown={onKeyDown}
        />
      </label>
      <ul id={listId} role="listbox" className={shown && count === 0 ? 'city-list empty' : 'city-list'} hidden={!shown}>
        {shown && count === 0 && (
          <li className="city-empty" role="option" aria-selected={false} aria-disabled>
            Не найдено. Введите координаты вручную.
          </li>
        )}
        {shown &&
          items !== null &&
          items.map((place, i) => (
            <li
              key={i}
              id={`${listId}-${i}`}
              role="option"
              aria-selected={i === active}
              className={i === active ? 'city-item active' : 'city-item'}
              onMouseEnter={() => setActive(i)}
              onMouseDown={(event) => {
                event.preventDefault();
                pickPlace(place);
              }}
            >
              {place.name}
              <span className="city-subtitle">{placeSubtitle(place)}</span>
            </li>
          ))}
      </ul>
      {selected !== null && <p className="hint city-hint">{placeSubtitle(selected)}</p>}
    </div>
  );
}
