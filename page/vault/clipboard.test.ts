import { afterEach, describe, expect, it, vi } from "vitest";
import { copyToClipboard } from "./clipboard";

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("copyToClipboard", () => {
  it("uses the desktop bridge when it is there", async () => {
    const copyText = vi.fn().mockResolvedValue(undefined);
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal("quilletDesktop", { copyText });
    vi.stubGlobal("navigator", { clipboard: { writeText } });
    await copyToClipboard("hi");
    expect(copyText).toHaveBeenCalledWith("hi");
    expect(writeText).not.toHaveBeenCalled();
  });

  it("falls back to the web clipboard without the bridge member", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal("quilletDesktop", {});
    vi.stubGlobal("navigator", { clipboard: { writeText } });
    await copyToClipboard("hi");
    expect(writeText).toHaveBeenCalledWith("hi");
  });

  it("fails when the copy fails or no clipboard exists", async () => {
    vi.stubGlobal("quilletDesktop", { copyText: () => Promise.reject("denied") });
    await expect(copyToClipboard("x")).rejects.toBe("denied");
    vi.stubGlobal("quilletDesktop", undefined);
    vi.stubGlobal("navigator", {});
    await expect(copyToClipboard("x")).rejects.toThrow();
  });
});
