// Coalesces frequent small changes into one write after a quiet period.

export const DEBOUNCE_MS = 1000;

export interface DebouncedWriterOptions {
  write: () => Promise<unknown>;
  onError: (error: unknown) => void;
  delayMs?: number;
}

export class DebouncedWriter {
  private dirty = false;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private inFlight: Promise<void> | undefined;
  private readonly write: () => Promise<unknown>;
  private readonly onError: (error: unknown) => void;
  private readonly delayMs: number;

  constructor(options: DebouncedWriterOptions) {
    this.write = options.write;
    this.onError = options.onError;
    this.delayMs = options.delayMs ?? DEBOUNCE_MS;
  }

  markDirty(): void {
    this.dirty = true;
    this.stopTimer();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      void this.flush();
    }, this.delayMs);
  }

  /**
   * Writes now when dirty, after any write in flight. Settles when that write
   * has; a failure goes to the error handler and leaves the writer dirty.
   */
  flush(): Promise<void> {
    this.stopTimer();
    if (!this.dirty) return this.inFlight ?? Promise.resolve();
    this.dirty = false;
    const run: Promise<void> = (this.inFlight ?? Promise.resolve()).then(async () => {
      try {
        await this.write();
      } catch (error) {
        this.dirty = true;
        try {
          this.onError(error);
        } catch {
          // A failing report must not turn into an unhandled rejection.
        }
      }
    });
    this.inFlight = run;
    void run.then(() => {
      if (this.inFlight === run) this.inFlight = undefined;
    });
    return run;
  }

  /** Drops the pending change; a write in flight goes on. */
  cancel(): void {
    this.dirty = false;
    this.stopTimer();
  }

  hasPending(): boolean {
    return this.dirty || this.inFlight !== undefined;
  }

  private stopTimer(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }
}
