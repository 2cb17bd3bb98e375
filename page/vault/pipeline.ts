// The running save pipeline: the debounced writer and every trigger that flushes it.
import type { QuilletDesktop } from "../bridge/desktop";
import { DebouncedWriter } from "./debouncedWriter";
import { answerFlushRequests } from "./flushHandshake";
import { isQuotaError, saveMessages, saveToastMs } from "./saveMessages";
import { registerFlusher, writesClosed, WritesClosedError } from "../storage/writeGate";

export type ToastTone = "ok" | "error";
/** Shows one message; `ms` 0 keeps it until the next one. */
export type ToastSink = (message: string, tone?: ToastTone, ms?: number) => void;

/** Where the page's hide and visibility events come from. */
export interface PageLifecycle {
  window?: EventTarget;
  document?: EventTarget & { visibilityState?: string };
}

export function defaultPageLifecycle(): PageLifecycle {
  return {
    window: typeof window === "undefined" ? undefined : window,
    document: typeof document === "undefined" ? undefined : document,
  };
}

/** A writer whose failures are reported as a toast, except while a restore holds writes closed. */
export function createPipelineWriter(
  write: () => Promise<unknown>,
  toast: () => ToastSink,
): DebouncedWriter {
  return new DebouncedWriter({
    write,
    onError: (error) => {
      if (writesClosed() || error instanceof WritesClosedError) return;
      const message = isQuotaError(error) ? saveMessages.storageFull : saveMessages.laterSaveFailed;
      toast()(message, "error", saveToastMs.laterSaveFailed);
    },
  });
}

export interface PipelineTriggers {
  writer: DebouncedWriter;
  flushPendingWrites: () => Promise<void>;
  bridge: QuilletDesktop | undefined;
  lifecycle: PageLifecycle;
  /** Whether something is unwritten beyond the writer (the mirror behind, say). */
  alsoPending?: () => boolean;
}

/** Hooks the writer to the page's flush triggers; returns the function that unhooks them. */
export function attachPipeline(triggers: PipelineTriggers): () => void {
  const { writer, lifecycle } = triggers;
  const onHide = () => {
    void writer.flush();
  };
  const onVisibility = () => {
    if (lifecycle.document?.visibilityState === "hidden") void writer.flush();
  };
  lifecycle.window?.addEventListener("pagehide", onHide);
  lifecycle.document?.addEventListener("visibilitychange", onVisibility);
  const unsubscribe = answerFlushRequests(triggers.bridge, {
    flush: triggers.flushPendingWrites,
    hasPending: () => writer.hasPending() || (triggers.alsoPending?.() ?? false),
  });
  const unregister = registerFlusher(triggers.flushPendingWrites);
  return () => {
    lifecycle.window?.removeEventListener("pagehide", onHide);
    lifecycle.document?.removeEventListener("visibilitychange", onVisibility);
    unsubscribe();
    unregister();
  };
}
