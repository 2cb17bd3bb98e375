import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { isWrappedText, unwrapText, wrapText } from "../../crypto/wrappedText";
import { KEY_TINIFY_KEY, KEY_TINIFY_ROTATION, KEY_TINIFY_USAGE } from "../../storage/storageKeys";
import { hasPictureSignature } from "./compressedResult";
import { compressForStore, compressionMessages, type CompressReply } from "./compression";
import { userCompressionKey, writeCompressionKey } from "./compressionKey";
import { monthKey, monthlyCompressions, readRotation, rotationOrder } from "./compressionUsage";
import { formatBytes } from "../store/storeOutcome";

process.env.TZ = "Asia/Shanghai";

const PNG_HEAD = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const png = (length: number) => new Uint8Array([...PNG_HEAD, ...new Array(length - 8).fill(1)]);
const pngBlob = (length = 100) => new Blob([png(length)], { type: "image/png" });
// 31 Jan 2026, 23:30 in Shanghai: still January there, already 15:30 UTC.
const january = () => new Date("2026-01-31T15:30:00Z");
const february = () => new Date("2026-01-31T16:30:00Z");

/** A bridge whose compressImage answers from a table of keys; it records each call's key. */
function fakeBridge(answers: Record<string, CompressReply | Error>) {
  const keys: string[] = [];
  const compressImage = vi.fn(async (_bytes: Uint8Array, key: string) => {
    keys.push(key);
    const answer = answers[key] ?? { ok: false, reason: "service" };
    if (answer instanceof Error) throw answer;
    return answer;
  });
  return { bridge: { compressImage }, keys, compressImage };
}

const ok = (bytes: Uint8Array): CompressReply => ({ ok: true, bytes });
const fail = (reason: string): CompressReply => ({ ok: false, reason });

let storage: MemoryStorage;
beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  storage = new MemoryStorage();
});
afterEach(() => vi.unstubAllGlobals());

function run(
  bridge: ReturnType<typeof fakeBridge>["bridge"] | undefined,
  defaultKeys: string[],
  picture: Blob = pngBlob(),
  clock = january,
) {
  return compressForStore(picture, {
    bridge,
    storage,
    clock,
    defaultKeys,
    decode: async () => ({ width: 1, height: 1 }),
  });
}

const rotation = () => JSON.parse(storage.getItem(KEY_TINIFY_ROTATION) ?? "null");

describe("compressForStore", () => {
  it("stores a smaller result with the picture's type and counts it", async () => {
    const { bridge } = fakeBridge({ a: ok(png(40)) });
    const outcome = await run(bridge, ["a"], pngBlob(2000));
    expect(outcome).toMatchObject({ saved: 1960, failed: false, notice: "已压缩 2 KB → 40 B" });
    expect(outcome.blob.type).toBe("image/png");
    expect(outcome.blob.size).toBe(40);
    expect(monthlyCompressions(storage, january())).toBe(1);
  });

  it("counts a result that is not smaller and keeps the picture", async () => {
    const picture = pngBlob(100);
    const { bridge } = fakeBridge({ a: ok(new Uint8Array(100)) });
    const outcome = await run(bridge, ["a"], picture);
    expect(outcome).toEqual({
      blob: picture,
      saved: 0,
      failed: false,
      notice: compressionMessages.alreadySmall,
    });
    expect(monthlyCompressions(storage, january())).toBe(1);
  });

  it("leaves GIFs and pictures without a bridge untouched and uncounted", async () => {
    const { bridge, compressImage } = fakeBridge({ a: ok(png(10)) });
    const gif = new Blob([new Uint8Array([0x47, 0x49, 0x46])], { type: "image/gif" });
    for (const [picture, via] of [
      [gif, bridge],
      [pngBlob(), undefined],
      [pngBlob(), {}],
    ] as const) {
      const outcome = await run(via as typeof bridge | undefined, ["a"], picture);
      expect(outcome).toEqual({ blob: picture, saved: 0, failed: false, notice: "" });
    }
    expect(compressImage).not.toHaveBeenCalled();
    expect(storage.getItem(KEY_TINIFY_USAGE)).toBeNull();
  });

  it("tries the default keys from next, marks key and limit failures and moves on after a success", async () => {
    storage.setItem(KEY_TINIFY_ROTATION, JSON.stringify({ month: "2026-01", next: 1, bad: [] }));
    const { bridge, keys } = fakeBridge({ k0: ok(png(10)), k1: fail("limit") });
    await run(bridge, ["k0", "k1"]);
    expect(keys).toEqual(["k1", "k0"]);
    expect(rotation()).toEqual({ month: "2026-01", next: 1, bad: [1] });
    // The bad key is skipped for the rest of the month.
    await run(bridge, ["k0", "k1"]);
    expect(keys).toEqual(["k1", "k0", "k0"]);
  });

  it("tries every key from next again when all are bad", async () => {
    storage.setItem(
      KEY_TINIFY_ROTATION,
      JSON.stringify({ month: "2026-01", next: 1, bad: [0, 1] }),
    );
    const { bridge, keys } = fakeBridge({ k0: fail("key"), k1: fail("key") });
    const outcome = await run(bridge, ["k0", "k1"]);
    expect(keys).toEqual(["k1", "k0"]);
    expect(outcome.notice).toBe(compressionMessages.key + compressionMessages.keptOriginal);
    expect(rotation().bad).toEqual([0, 1]);
  });

  it.each([
    ["network", fail("network"), "没有连上压缩服务，已保存原图"],
    ["type", fail("type"), "压缩服务暂时不可用，已保存原图"],
    ["a rejected call", new Error("boom"), "压缩服务暂时不可用，已保存原图"],
  ])("stops the rotation at %s and keeps the picture", async (_what, answer, notice) => {
    const { bridge, keys } = fakeBridge({ k0: answer });
    const picture = pngBlob();
    const outcome = await run(bridge, ["k0", "k1"], picture);
    expect(keys).toEqual(["k0"]);
    expect(outcome).toEqual({ blob: picture, saved: 0, failed: true, notice });
    expect(monthlyCompressions(storage, january())).toBe(0);
  });

  it("is off with no own key and no default keys: the picture is kept with nothing to report", async () => {
    const { bridge, compressImage } = fakeBridge({});
    storage.setItem(KEY_TINIFY_USAGE, JSON.stringify({ month: "2026-01", count: 100 }));
    const picture = pngBlob();
    const outcome = await run(bridge, [], picture);
    expect(compressImage).not.toHaveBeenCalled();
    expect(outcome).toEqual({ blob: picture, saved: 0, failed: false, notice: "" });
  });

  it.each([
    ["an HTML page", new TextEncoder().encode("<html>oops</html>"), true],
    ["a JPEG for a PNG", new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 1, 2]), true],
    ["a truncated PNG", png(20), false],
  ])("refuses %s as a result", async (_what, bytes, decodes) => {
    const { bridge, keys } = fakeBridge({ k0: ok(bytes) });
    const picture = pngBlob(500);
    const outcome = await compressForStore(picture, {
      bridge,
      storage,
      clock: january,
      defaultKeys: ["k0", "k1"],
      decode: async () => {
        if (!decodes) throw new Error("这张图片打不开");
      },
    });
    expect(outcome).toEqual({
      blob: picture,
      saved: 0,
      failed: true,
      notice: "压缩服务暂时不可用，已保存原图",
    });
    expect(keys).toEqual(["k0"]);
    expect(monthlyCompressions(storage, january())).toBe(0);
    expect(storage.getItem(KEY_TINIFY_ROTATION)).toBeNull();
  });

  it("stops after 100 compressions in a month and starts again in the next", async () => {
    const { bridge, compressImage } = fakeBridge({ k0: ok(png(10)) });
    storage.setItem(KEY_TINIFY_USAGE, JSON.stringify({ month: "2026-01", count: 99 }));
    await run(bridge, ["k0"]);
    await expect(run(bridge, ["k0"])).rejects.toThrow(
      "本月图片压缩次数已用完（100/100），下个月 1 号恢复",
    );
    expect(compressImage).toHaveBeenCalledTimes(1);
    expect(monthlyCompressions(storage, february())).toBe(0);
    await run(bridge, ["k0"], pngBlob(), february);
    expect(JSON.parse(storage.getItem(KEY_TINIFY_USAGE)!)).toEqual({ month: "2026-02", count: 1 });
  });

  it("uses the own key alone, the rotation untouched", async () => {
    await writeCompressionKey("  mine ", storage);
    const { bridge, keys } = fakeBridge({ mine: fail("limit") });
    const outcome = await run(bridge, ["k0"]);
    expect(keys).toEqual(["mine"]);
    expect(outcome.notice).toBe("压缩服务本月额度用完，已保存原图");
    expect(storage.getItem(KEY_TINIFY_ROTATION)).toBeNull();
  });
});

describe("own key", () => {
  it("uses a plain key of the earlier form and rewrites it wrapped", async () => {
    storage.setItem(KEY_TINIFY_KEY, " old-key ");
    const { bridge, keys } = fakeBridge({ "old-key": ok(png(10)) });
    await run(bridge, ["k0"]);
    expect(keys).toEqual(["old-key"]);
    const stored = storage.getItem(KEY_TINIFY_KEY)!;
    expect(isWrappedText(stored)).toBe(true);
    expect(await unwrapText(stored, KEY_TINIFY_KEY)).toBe("old-key");
    expect(await userCompressionKey(storage)).toBe("old-key");
  });

  it("counts an unopenable wrapped key as none and leaves it as it is", async () => {
    const sealedElsewhere = await wrapText("other", "another.key");
    storage.setItem(KEY_TINIFY_KEY, sealedElsewhere);
    const { bridge, keys } = fakeBridge({ k0: ok(png(10)) });
    await run(bridge, ["k0"]);
    expect(keys).toEqual(["k0"]);
    expect(storage.getItem(KEY_TINIFY_KEY)).toBe(sealedElsewhere);
  });

  it("is removed by an empty text", async () => {
    await writeCompressionKey("k", storage);
    await writeCompressionKey("   ", storage);
    expect(storage.getItem(KEY_TINIFY_KEY)).toBeNull();
    expect(await userCompressionKey(storage)).toBe("");
  });
});

describe("stored counters", () => {
  it("read only well-formed values of the current month", () => {
    const now = january();
    expect(monthKey(now)).toBe("2026-01");
    for (const usage of [
      { month: "2025-12", count: 5 },
      { month: "2026-01", count: 2.5 },
      { month: "2026-01", count: -1 },
      "junk",
    ]) {
      storage.setItem(KEY_TINIFY_USAGE, JSON.stringify(usage));
      expect(monthlyCompressions(storage, now)).toBe(0);
    }
    storage.setItem(
      KEY_TINIFY_ROTATION,
      JSON.stringify({ month: "2026-01", next: 2, bad: [1, "x", 0.5, 3] }),
    );
    expect(readRotation(storage, now)).toEqual({ month: "2026-01", next: 2, bad: [1, 3] });
    storage.setItem(KEY_TINIFY_ROTATION, JSON.stringify({ month: "2026-01", next: 1.5, bad: [] }));
    expect(readRotation(storage, now)).toEqual({ month: "2026-01", next: 0, bad: [] });
  });

  it("orders the keys from next without the bad ones", () => {
    expect(rotationOrder({ month: "m", next: 2, bad: [0] }, 4)).toEqual([2, 3, 1]);
    expect(rotationOrder({ month: "m", next: 5, bad: [] }, 3)).toEqual([2, 0, 1]);
    expect(rotationOrder({ month: "m", next: 0, bad: [0, 1] }, 2)).toEqual([0, 1]);
    expect(rotationOrder({ month: "m", next: 0, bad: [] }, 0)).toEqual([]);
  });
});

it.each([
  [1023, "1023 B"],
  [1024, "1 KB"],
  [1_048_575, "1024 KB"],
  [1_048_576, "1.0 MB"],
])("formatBytes(%i) is %s", (bytes, text) => {
  expect(formatBytes(bytes)).toBe(text);
});

it("recognises each type's signature", () => {
  const webp = new Uint8Array([
    ...new TextEncoder().encode("RIFF"),
    0,
    0,
    0,
    0,
    ...new TextEncoder().encode("WEBP"),
  ]);
  expect(hasPictureSignature(webp, "image/webp")).toBe(true);
  expect(hasPictureSignature(webp, "image/png")).toBe(false);
  expect(hasPictureSignature(png(8), "image/png")).toBe(true);
  expect(hasPictureSignature(new Uint8Array([0xff, 0xd8, 0xff]), "image/jpeg")).toBe(true);
  expect(hasPictureSignature(new Uint8Array([0xff, 0xd8]), "image/jpeg")).toBe(false);
});
