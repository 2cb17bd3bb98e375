// Runs a long job in short slices while the page is idle, so that input and frames go first.
/**
 * Calls `step` in slices of at most `sliceMs` until it returns true (done); `step` stops when
 * its `timeUp` holds, and may return a promise, which the next slice waits for. Returns the
 * cancel.
 */
export function runInIdleSlices(
  step: (timeUp: () => boolean) => boolean | Promise<void>,
  sliceMs: number,
): () => void {
  let cancelled = false;
  const slice = (idle?: IdleDeadline) => {
    if (cancelled) return;
    const budget = idle && !idle.didTimeout ? Math.min(sliceMs, idle.timeRemaining()) : sliceMs;
    const end = performance.now() + budget;
    const done = step(() => performance.now() >= end);
    if (done === false) schedule();
    else if (done !== true) void done.then(schedule, schedule);
  };
  // Where the engine has no idle callbacks, a task per slice leaves room for input between them.
  const schedule = () => {
    if (cancelled) return;
    if (typeof requestIdleCallback === "function") requestIdleCallback(slice, { timeout: 250 });
    else setTimeout(slice, 0);
  };
  schedule();
  return () => {
    cancelled = true;
  };
}
