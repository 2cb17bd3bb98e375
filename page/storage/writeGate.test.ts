import { afterEach, describe, expect, it } from "vitest";
import { withKeyQueue, waitForStoreWrites } from "./keyQueue";
import { MemoryStorage } from "./testing/memoryStorage";
import {
  assertWritesOpen,
  closeWrites,
  registerFlusher,
  registerOperationWaiter,
  reopenWrites,
  writesClosed,
  WritesClosedError,
} from "./writeGate";

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((r) => {
    resolve = r;
  });
  return { promise, resolve };
}

afterEach(() => {
  reopenWrites();
});

describe("write gate", () => {
  it("runs every flusher and waits for queued store writes before closing", async () => {
    const order: string[] = [];
    const removeFailing = registerFlusher(() => {
      order.push("failing");
      throw new Error("flush failed");
    });
    const removeSlow = registerFlusher(async () => {
      await Promise.resolve();
      order.push("slow");
    });
    const gate = deferred();
    const enqueue = withKeyQueue(new MemoryStorage(), "quillet.totp.v1");
    const write = enqueue(async () => {
      await gate.promise;
      order.push("store write");
    });

    const closing = closeWrites().then(() => order.push("closed"));
    await Promise.resolve();
    expect(writesClosed()).toBe(false);
    gate.resolve();
    await Promise.all([closing, write]);
    expect(order).toEqual(["failing", "slow", "store write", "closed"]);
    expect(writesClosed()).toBe(true);
    expect(() => assertWritesOpen()).toThrow(WritesClosedError);

    reopenWrites();
    expect(() => assertWritesOpen()).not.toThrow();
    removeFailing();
    removeSlow();
    order.length = 0;
    await closeWrites();
    expect(order).toEqual([]);
  });

  it("waits for tracked operations before closing, even when one fails", async () => {
    const gate = deferred();
    const order: string[] = [];
    const removeSlow = registerOperationWaiter(async () => {
      await gate.promise;
      order.push("pictures");
    });
    const removeFailing = registerOperationWaiter(() => Promise.reject(new Error("x")));
    const closing = closeWrites().then(() => order.push("closed"));
    await Promise.resolve();
    gate.resolve();
    await closing;
    expect(order).toEqual(["pictures", "closed"]);
    removeSlow();
    removeFailing();
  });

  it("names its error and message", () => {
    const error = new WritesClosedError();
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe("WritesClosedError");
    expect(error.message).toBe("正在从备份恢复，这次改动没有保存");
  });
});

describe("key queue", () => {
  it("runs tasks of one key in order, each settling for its own caller", async () => {
    const storage = new MemoryStorage();
    const enqueue = withKeyQueue(storage, "k");
    const order: number[] = [];
    const first = deferred();
    const a = enqueue(async () => {
      await first.promise;
      order.push(1);
      throw new Error("one");
    });
    const b = enqueue(async () => {
      order.push(2);
      return "two";
    });
    // Another handle on the same key joins the same chain.
    const c = withKeyQueue(
      storage,
      "k",
    )(async () => {
      order.push(3);
    });
    first.resolve();
    await expect(a).rejects.toThrow("one");
    await expect(b).resolves.toBe("two");
    await c;
    expect(order).toEqual([1, 2, 3]);
  });

  it("lets other keys run independently", async () => {
    const storage = new MemoryStorage();
    const blocked = deferred();
    const slow = withKeyQueue(storage, "a")(() => blocked.promise);
    await withKeyQueue(storage, "b")(async () => undefined);
    blocked.resolve();
    await slow;
  });

  it("waits also for tasks queued while it waits", async () => {
    const enqueue = withKeyQueue(new MemoryStorage(), "k");
    const done: string[] = [];
    const gate = deferred();
    void enqueue(async () => {
      await gate.promise;
      done.push("first");
      void enqueue(async () => {
        await Promise.resolve();
        done.push("second");
      });
    });
    const waiting = waitForStoreWrites().then(() => done.push("waited"));
    gate.resolve();
    await waiting;
    expect(done).toEqual(["first", "second", "waited"]);
  });
});
