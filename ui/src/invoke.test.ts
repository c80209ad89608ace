import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './invoke';

afterEach(() => {
  delete window.webkit;
});

function backend(postMessage: (message: unknown) => Promise<unknown>) {
  const spy = vi.fn(postMessage);
  window.webkit = { messageHandlers: { ipc: { postMessage: spy } } };
  return spy;
}

describe('invoke', () => {
  it('posts the command and its arguments and parses the JSON answer', async () => {
    const post = backend(async () => '[{"name":"Москва","lat":55.75204}]');
    await expect(invoke('search_places', { query: 'мос' })).resolves.toEqual([{ name: 'Москва', lat: 55.75204 }]);
    expect(post).toHaveBeenCalledWith({ cmd: 'search_places', args: { query: 'мос' } });
  });

  it("rejects with the command's error text as a plain string", async () => {
    backend(async () => {
      throw new Error('Выберите город из списка.');
    });
    await expect(invoke('natal_chart', {})).rejects.toBe('Выберите город из списка.');
  });

  it('passes on a string rejection as it is', async () => {
    backend(() => Promise.reject('текст'));
    await expect(invoke('natal_chart', {})).rejects.toBe('текст');
  });

  it.each([
    ['no backend', () => undefined],
    ['an answer that is not JSON', () => backend(async () => '{oops')],
    ['an answer that is not text', () => backend(async () => 42)],
  ])('rejects with an Error, not a text, for %s', async (_, setUp) => {
    setUp();
    const failure = await invoke('natal_chart', {}).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
  });
});
