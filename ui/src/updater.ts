// The page side of the shell's updater and process plugins, over `invoke`:
//   "plugin:updater|check"     {timeout}                 -> null | {rid, version, currentVersion, date, body, rawJson}
//   "plugin:updater|download"  {rid, onEvent, timeout}   -> null; progress arrives as "tellavor:event"
//                               window events whose detail.channel is `onEvent` and whose payload is
//                               {event: "Started", data: {contentLength?}} | {event: "Progress", data: {chunkLength}}
//                               | {event: "Finished"}
//   "plugin:updater|install"   {rid}                     -> null (on Windows the installer ends the program)
//   "plugin:resources|close"   {rid}                     -> null; releases the update and its bytes
//   "plugin:process|restart"   {}                        -> ends the program and starts it again
// Time-outs are milliseconds.
import { invoke } from './invoke';

export interface Update {
  rid: number;
  version: string;
  currentVersion?: string;
  date?: string | null;
  body: string;
  rawJson?: unknown;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export interface Updater {
  check(timeoutMs: number): Promise<Update | null>;
  download(update: Update, onEvent: (event: DownloadEvent) => void, timeoutMs: number): Promise<void>;
  install(update: Update): Promise<void>;
  close(update: Update): Promise<void>;
  restart(): Promise<void>;
}

interface ShellEvent {
  channel: string;
  payload: DownloadEvent;
}

let channels = 0;

export const shellUpdater: Updater = {
  async check(timeoutMs) {
    const found = await invoke<Update | null>('plugin:updater|check', { timeout: timeoutMs });
    if (found === null) return null;
    return { ...found, body: typeof found.body === 'string' ? found.body : '' };
  },

  async download(update, onEvent, timeoutMs) {
    const channel = `updater-download-${++channels}`;
    const listener = (event: Event) => {
      const detail = (event as CustomEvent<ShellEvent>).detail;
      if (detail && detail.channel === channel) onEvent(detail.payload);
    };
    window.addEventListener('tellavor:event', listener);
    try {
      await invoke('plugin:updater|download', { rid: update.rid, onEvent: channel, timeout: timeoutMs });
    } finally {
      window.removeEventListener('tellavor:event', listener);
    }
  },

  async install(update) {
    await invoke('plugin:updater|install', { rid: update.rid });
  },

  async close(update) {
    await invoke('plugin:resources|close', { rid: update.rid });
  },

  async restart() {
    await invoke('plugin:process|restart', {});
  },
};
