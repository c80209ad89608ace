// The page's one road to the backend: a command name and a JSON object of
// arguments go to the shell's "ipc" script-message handler; the answer comes
// back as JSON text, and a failure as an Error whose message is the command's
// error text, which we hand on as a plain string.

interface IpcHandler {
  postMessage(message: { cmd: string; args: Record<string, unknown> }): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: IpcHandler } };
  }
}

/**
 * Calls backend command `cmd` with `args`. Resolves with the parsed answer.
 * Rejects with the command's error text (a string) when the command failed,
 * or with an Error when there is no backend or its answer is not JSON — the
 * callers show their own general message for anything that is not a text.
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
  const ipc = window.webkit?.messageHandlers?.ipc;
  if (!ipc) {
    throw new Error('no backend');
  }
  let answer: unknown;
  // Marks for the timing script (ui/e2e/timing.mjs); they cost next to nothing.
  performance.mark(`${cmd} sent`);
  try {
    answer = await ipc.postMessage({ cmd, args });
    performance.mark(`${cmd} answered`);
  } catch (failure) {
    if (failure instanceof Error) throw failure.message;
    throw failure;
  }
  if (typeof answer !== 'string') {
    throw new Error('answer is not JSON text');
  }
  const parsed = JSON.parse(answer) as T;
  performance.mark(`${cmd} parsed`);
  return parsed;
}
