// A small W3C WebDriver client for WebKitWebDriver driving the real program:
// starts the driver on a free port, opens a session whose browser is our
// executable with --automation, and wraps the few commands the tests use.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ''}`);
    this.error = value?.error;
  }
}

export class Session {
  constructor(base, id, kill) {
    this.base = base;
    this.id = id;
    this.kill = kill;
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const data = await response.json();
    if (!response.ok) throw new WebDriverError(response.status, data.value);
    return data.value;
  }

  url() { return this.command('GET', '/url'); }
  navigate(url) { return this.command('POST', '/url', { url }); }
  title() { return this.command('GET', '/title'); }
  windowRect() { return this.command('GET', '/window/rect'); }
  setWindowRect(rect) { return this.command('POST', '/window/rect', rect); }
  execute(script, args = []) { return this.command('POST', '/execute/sync', { script, args }); }
  executeAsync(script, args = []) { return this.command('POST', '/execute/async', { script, args }); }
  // The PNG of the page as Base64, or null when the driver has not answered within
  // `timeoutMs`: a CPU-painted web view sometimes stops answering snapshots for the
  // rest of its session while its window keeps painting.
  screenshot({ timeoutMs = 10000 } = {}) {
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve(null), timeoutMs); });
    return Promise.race([this.command('GET', '/screenshot'), late]).finally(() => clearTimeout(timer));
  }

  async find(css) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: css });
    return Object.values(value)[0];
  }
  click(element) { return this.command('POST', `/element/${element}/click`, {}); }
  text(element) { return this.command('GET', `/element/${element}/text`); }
  sendKeys(element, text) { return this.command('POST', `/element/${element}/value`, { text }); }

  // Real key presses, one key down and up per character, to whatever has focus
  // (the web view's own date and time fields take keys only this way).
  pressKeys(text) {
    const actions = [...text].flatMap((key) => [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]);
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  // Calls invoke(cmd, args) in the page: {ok: answer} or {error: message}.
  invoke(cmd, args) {
    return this.executeAsync(
      `const [cmd, args, done] = arguments;
       window.webkit.messageHandlers.ipc.postMessage({ cmd, args }).then(
         (text) => done({ ok: text }),
         (e) => done({ error: e instanceof Error ? e.message : String(e) }));`,
      [cmd, args],
    );
  }

  async waitFor(script, timeoutMs = 10000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.execute(script);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for: ${script}`);
      await sleep(50);
    }
  }

  async close() {
    try {
      await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
    } finally {
      this.kill();
    }
  }
}

// Starts WebKitWebDriver and a session running `binary` with `args` (by default --automation);
// `env` adds to the environment of the driver and so of the program it starts.
export async function startSession(
  binary, { driver = 'WebKitWebDriver', timeoutMs = 20000, args = ['--automation'], sessionTimeoutMs, env = {} } = {},
) {
  const port = await freePort();
  // Its own process group: the program the driver starts goes with it on kill.
  const child = spawn(driver, [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'pipe'], detached: true, env: { ...process.env, ...env },
  });
  const kill = () => {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  };
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const base = `http://127.0.0.1:${port}`;
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) break;
    } catch {
      // not listening yet
    }
    if (child.exitCode !== null || Date.now() > end) {
      kill();
      throw new Error(`WebKitWebDriver did not start: ${stderr}`);
    }
    await sleep(25);
  }
  let response;
  try {
    response = await fetch(`${base}/session`, {
      method: 'POST',
      signal: sessionTimeoutMs ? AbortSignal.timeout(sessionTimeoutMs) : undefined,
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary, args },
          },
        },
      }),
    });
  } catch (e) {
    kill();
    throw e;
  }
  const data = await response.json();
  if (!response.ok) {
    kill();
    throw new WebDriverError(response.status, data.value);
  }
  // Ending a session closes the program itself (it must get to save its
  // local storage); only the driver is stopped then.
  const session = new Session(base, data.value.sessionId, () => child.kill());
  session.driverPid = child.pid;
  session.killAll = kill;  // the driver and every program it started
  return session;
}
