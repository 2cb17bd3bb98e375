import { describe, expect, it } from "vitest";
import type { QuilletDesktop } from "../../bridge/desktop";
import { saveMessages } from "../../vault/saveMessages";
import { withSpaceCause } from "./abortCause";
import { BareAbortError } from "./idb";
import { displayedError, imageMessages } from "./messages";

const MiB = 1024 * 1024;
const shellWith = (free: number | Error): QuilletDesktop => ({
  dataFreeSpace: () => (free instanceof Error ? Promise.reject(free) : Promise.resolve(free)),
});

describe("withSpaceCause", () => {
  it.each<[string, unknown, QuilletDesktop | undefined, string]>([
    ["a bare abort on a full disk", new BareAbortError(), shellWith(0), saveMessages.storageFull],
    [
      "a bare abort with less room than the write needs",
      new BareAbortError(),
      shellWith(MiB + 100),
      saveMessages.storageFull,
    ],
    [
      "a bare abort with room",
      new BareAbortError(),
      shellWith(50 * MiB),
      imageMessages.interrupted,
    ],
    [
      "a bare abort the shell cannot measure",
      new BareAbortError(),
      shellWith(new Error("x")),
      imageMessages.interrupted,
    ],
    ["a bare abort without the shell", new BareAbortError(), undefined, imageMessages.interrupted],
    [
      "another failure on a full disk",
      new Error(imageMessages.undecodable),
      shellWith(0),
      imageMessages.undecodable,
    ],
  ])("%s reads as its text", async (_case, error, bridge, shown) => {
    expect(displayedError(await withSpaceCause(error, 4096, bridge), "fallback")).toBe(shown);
  });
});
