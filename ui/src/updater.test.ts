import { afterEach, describe, expect, it, vi } from 'vitest';
import { shellUpdater, type DownloadEvent } from './updater';

afterEach(() => {
  delete window.webkit;
});

function backend(answer: (message: { cmd: string; args: Record<string, unknown> }) => Promise<string>) {
  const post = vi.fn(answer);
  window.webkit = { messageHandlers: { ipc: { postMessage: post } } };
  return post;
}

const shellEvent = (channel: string, payload: unknown) =>
  window.dispatchEvent(new CustomEvent('tellavor:event', { detail: { channel, payload } }));

describe('shellUpdater', () => {
  it('checks with the time-out and reads "no update" and an update', async () => {
    const post = backend(async () => 'null');
    await expect(shellUpdater.check(15_000)).resolves.toBeNull();
    expect(post).toHaveBeenCalledWith({ cmd: 'plugin:updater|check', args: { timeout: 15_000 } });
    backend(async () => '{"rid":7,"version":"0.5.0","currentVersion":"0.4.1","date":null,"body":null}');
    await expect(shellUpdater.check(15_000)).resolves.toMatchObject({ rid: 7, version: '0.5.0', body: '' });
  });

  it('hands on the download events of its own channel only, while the download runs', async () => {
    let finish!: () => void;
    let channel = '';
    const post = backend((message) => {
      channel = message.args.onEvent as string;
      return new Promise((resolve) => { finish = () => resolve('null'); });
    });
    const events: DownloadEvent[] = [];
    const done = shellUpdater.download({ rid: 3, version: '0.5.0', body: '' }, (e) => events.push(e), 600_000);
    await Promise.resolve();
    expect(post).toHaveBeenCalledWith({
      cmd: 'plugin:updater|download',
      args: { rid: 3, onEvent: channel, timeout: 600_000 },
    });
    shellEvent(channel, { event: 'Started', data: { contentLength: 10 } });
    shellEvent('someone-else', { event: 'Progress', data: { chunkLength: 99 } });
    shellEvent(channel, { event: 'Progress', data: { chunkLength: 4 } });
    finish();
    await done;
    shellEvent(channel, { event: 'Progress', data: { chunkLength: 6 } });
    expect(events).toEqual([
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 4 } },
    ]);
  });

  it('passes a failed download on as the error text', async () => {
    backend(async () => {
      throw new Error('signature mismatch');
    });
    await expect(shellUpdater.download({ rid: 1, version: 'x', body: '' }, () => {}, 1)).rejects.toBe('signature mismatch');
  });

  it('installs, releases and restarts through their commands', async () => {
    const post = backend(async () => 'null');
    const update = { rid: 5, version: '0.5.0', body: '' };
    await shellUpdater.install(update);
    await shellUpdater.close(update);
    await shellUpdater.restart();
    expect(post.mock.calls.map(([m]) => m)).toEqual([
      { cmd: 'plugin:updater|install', args: { rid: 5 } },
      { cmd: 'plugin:resources|close', args: { rid: 5 } },
      { cmd: 'plugin:process|restart', args: {} },
    ]);
  });
});
