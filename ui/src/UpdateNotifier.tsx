// The update button in the header and the update card in the window's
// bottom-right corner. Checks run one second after start, then every 24 hours,
// and on demand; "Позже" silences automatic checks until the next local
// midnight, kept in local storage as "updateReminder" (milliseconds since 1970).
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { focusIsLost, useFocusAfterBusy } from './focus';
import { shellUpdater, type Update, type Updater } from './updater';

export const FIRST_CHECK_DELAY_MS = 1000;
export const CHECK_PERIOD_MS = 86_400_000;
export const CHECK_TIMEOUT_MS = 15_000;
export const DOWNLOAD_TIMEOUT_MS = 600_000;
export const REMINDER_KEY = 'updateReminder';
const MEBIBYTE = 1_048_576;

export type Phase = 'idle' | 'checking' | 'loading' | 'ready' | 'installing';

export interface UpdateState {
  update: Update | null;
  phase: Phase;
  message: string;
  downloaded: number;
  /** The announced download size in bytes; null while not announced. */
  total: number | null;
}

function readReminder(): number | null {
  try {
    const text = window.localStorage.getItem(REMINDER_KEY);
    if (text === null || !/^\d+$/.test(text)) return null;
    return Number(text);
  } catch {
    return null;
  }
}

function storeReminder(moment: number) {
  try {
    window.localStorage.setItem(REMINDER_KEY, String(moment));
  } catch {
    // Storage refused: the reminder is simply not kept.
  }
}

/** 00:00 local time of the day after `now`, in milliseconds since the epoch. */
export function nextLocalMidnight(now: number): number {
  const d = new Date(now);
  d.setHours(24, 0, 0, 0);
  return d.getTime();
}

/** "Загружено 35%" with an announced size, else "Загружено 3.4 МБ". */
export function progressText(downloaded: number, total: number | null): string {
  if (total !== null && total !== 0) return `Загружено ${Math.floor((downloaded / total) * 100)}%`;
  return `Загружено ${(downloaded / MEBIBYTE).toFixed(1)} МБ`;
}

/** The card's state and its four actions; the component only draws it. */
export class UpdateController {
  private state: UpdateState = { update: null, phase: 'idle', message: '', downloaded: 0, total: null };
  private pendingCheck: Promise<Update | null> | null = null;
  private listeners = new Set<() => void>();

  constructor(private readonly updater: Updater) {}

  snapshot = (): UpdateState => this.state;

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(changes: Partial<UpdateState>) {
    this.state = { ...this.state, ...changes };
    for (const listener of this.listeners) listener();
  }

  private release(update: Update | null) {
    if (update !== null) this.updater.close(update).catch(() => {});
  }

  /** Starts the automatic checks; returns what stops them. */
  schedule(): () => void {
    const first = setTimeout(() => void this.checkForUpdates(false), FIRST_CHECK_DELAY_MS);
    const every = setInterval(() => void this.checkForUpdates(false), CHECK_PERIOD_MS);
    return () => {
      clearTimeout(first);
      clearInterval(every);
    };
  }

  async checkForUpdates(manual: boolean): Promise<void> {
    const { phase, update, message } = this.state;
    if (phase !== 'idle') return;
    if (!manual) {
      const reminder = readReminder();
      if (update !== null || message !== '' || (reminder !== null && reminder > Date.now())) return;
    } else {
      this.set({ phase: 'checking', message: 'Проверяем обновления…' });
    }
    // An automatic check leaves the phase idle, so a manual press can come
    // while it runs: it then waits for that check instead of starting another.
    if (this.pendingCheck === null) this.pendingCheck = this.updater.check(CHECK_TIMEOUT_MS);
    const check = this.pendingCheck;
    try {
      const found = await check;
      // When two callers share one check, the second must not release what
      // the first has just taken.
      if (this.state.update !== found) this.release(this.state.update);
      this.set({ update: found, message: found === null && manual ? 'У вас последняя версия.' : '' });
    } catch {
      if (manual) {
        this.set({
          message: 'Не удалось проверить обновления. Проверьте подключение к интернету и попробуйте ещё раз.',
        });
      }
    }
    if (this.pendingCheck === check) this.pendingCheck = null;
    this.set({ phase: 'idle' });
  }

  postponeUpdate = () => {
    const { update } = this.state;
    if (update !== null) {
      storeReminder(nextLocalMidnight(Date.now()));
      this.release(update);
      this.set({ update: null });
    }
    this.set({ message: '' });
  };

  downloadUpdate = async () => {
    const { update } = this.state;
    if (update === null) return;
    this.set({ phase: 'loading', message: '', downloaded: 0, total: null });
    try {
      await this.updater.download(
        update,
        (event) => {
          if (event.event === 'Started') {
            const length = event.data.contentLength;
            this.set({ total: typeof length === 'number' ? length : null });
          } else if (event.event === 'Progress') {
            this.set({ downloaded: this.state.downloaded + event.data.chunkLength });
          }
        },
        DOWNLOAD_TIMEOUT_MS,
      );
      this.set({ phase: 'ready' });
    } catch {
      this.set({ phase: 'idle', message: 'Не удалось скачать или проверить обновление. Попробуйте ещё раз.' });
    }
  };

  installAndRestart = async () => {
    const { update } = this.state;
    if (update === null) return;
    this.set({ phase: 'installing' });
    try {
      await this.updater.install(update);
    } catch {
      this.set({ phase: 'idle', message: 'Не удалось установить обновление. Попробуйте загрузить его снова.' });
      return;
    }
    try {
      await this.updater.restart();
    } catch {
      this.set({ update: null, message: 'Обновление установлено. Закройте и снова откройте программу.', phase: 'idle' });
    }
  };
}

export function UpdateNotifier({ updater = shellUpdater }: { updater?: Updater }) {
  const [controller] = useState(() => new UpdateController(updater));
  useEffect(() => controller.schedule(), [controller]);
  const state = useSyncExternalStore(controller.subscribe, controller.snapshot);
  const { update, phase, message, downloaded, total } = state;
  const button = useRef<HTMLButtonElement>(null);
  const card = useRef<HTMLDivElement>(null);
  const cardShown = update !== null || message !== '';
  // The button is disabled while a manual check runs.
  useFocusAfterBusy(phase !== 'idle', button);

  // "Позже" and "Закрыть" remove the card and the focused button with it:
  // focus goes back to the update button.
  const closeCard = () => {
    const focusWasOnCard = focusIsLost() || (card.current?.contains(document.activeElement) ?? false);
    controller.postponeUpdate();
    if (focusWasOnCard) button.current?.focus();
  };

  // Escape closes the card whenever it offers "Позже" or "Закрыть".
  const closable = cardShown && phase === 'idle';
  useEffect(() => {
    if (!closable) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) closeCard();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [closable, controller]);

  return (
    <>
      <button
        type="button"
        className="update-button"
        title="Проверить обновления"
        aria-label="Проверить обновления"
        disabled={phase !== 'idle'}
        ref={button}
        onClick={() => void controller.checkForUpdates(true)}
      >
        ⋯
      </button>
      {cardShown && (
        <div className="update-card" role="status" aria-live="polite" ref={card}>
          {update !== null && <p className="update-title">Доступна новая версия {update.version}</p>}
          {update !== null && update.body !== '' && <p className="update-notes">{update.body}</p>}
          {message !== '' && <p>{message}</p>}
          {phase === 'loading' && (
            <>
              {total !== null && total !== 0 ? (
                <progress max={total} value={downloaded} />
              ) : (
                <progress max={1} />
              )}
              <p>{progressText(downloaded, total)}</p>
            </>
          )}
          {phase === 'ready' && (
            <>
              <p>Обновление загружено. При перезапуске введённые данные не сохранятся.</p>
              <button type="button" onClick={() => void controller.installAndRestart()}>
                Перезапустить
              </button>
            </>
          )}
          {phase === 'installing' && <p>Устанавливаем обновление…</p>}
          {phase === 'idle' &&
            (update !== null ? (
              <div className="row">
                <button type="button" onClick={() => void controller.downloadUpdate()}>
                  Обновить
                </button>
                <button type="button" className="secondary" onClick={closeCard}>
                  Позже
                </button>
              </div>
            ) : (
              <button type="button" onClick={closeCard}>
                Закрыть
              </button>
            ))}
        </div>
      )}
    </>
  );
}
