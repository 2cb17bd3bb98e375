// The page's answer to the shell's request to save before exit, restart,
// session end, suspend or lock. Silence is an answer too: the shell stops
// waiting after a short time, so the page answers only when all is written.
import type { QuilletDesktop } from "../bridge/desktop";

export interface FlushHandshake {
  /** Writes everything pending; never fails. */
  flush: () => Promise<void>;
  /** Whether something is still unwritten after the flush (a failed write, say). */
  hasPending: () => boolean;
}

/** Subscribes to the shell's flush requests; returns the unsubscribe (a no-op in a browser). */
export function answerFlushRequests(
  bridge: QuilletDesktop | undefined,
  handshake: FlushHandshake,
): () => void {
  const subscribe = bridge?.onFlushRequest;
  if (typeof subscribe !== "function") return () => {};
  let stopped = false;
  const unsubscribe = subscribe(() => {
    void (async () => {
      await handshake.flush();
      if (stopped || handshake.hasPending()) return;
      bridge?.flushDone?.();
    })();
  });
  return () => {
    stopped = true;
    unsubscribe();
  };
}
