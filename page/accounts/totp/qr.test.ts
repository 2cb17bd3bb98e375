import { afterEach, describe, expect, it, vi } from "vitest";
import { readQrOtpauth, type DetectedBarcode, type QrDetector } from "./qr";

const LINK = "otpauth://totp/A:b?secret=JBSWY3DPEHPK3PXP";
let closed = 0;

function stubBitmaps(fails = false) {
  closed = 0;
  vi.stubGlobal("createImageBitmap", async () => {
    if (fails) throw new DOMException("bad", "InvalidStateError");
    return { width: 1, height: 1, close: () => (closed += 1) };
  });
}
const detector = (codes: DetectedBarcode[] | Error): QrDetector => ({
  detect: async () => {
    if (codes instanceof Error) throw codes;
    return codes;
  },
});
const qr = (rawValue: string) => ({ rawValue, format: "qr_code" });
const file = new Blob(["x"], { type: "image/png" });

afterEach(() => vi.unstubAllGlobals());

describe("readQrOtpauth", () => {
  it("returns the first otpauth code, trimmed", async () => {
    stubBitmaps();
    const codes = [qr("https://a.example"), qr(`  ${LINK.toUpperCase()} `)];
    expect(await readQrOtpauth(file, detector(codes))).toBe(LINK.toUpperCase());
    expect(closed).toBe(1);
  });

  it.each<[string, DetectedBarcode[] | Error, string]>([
    ["no code", [], "没有找到二维码，请截得完整一些"],
    ["a web address", [qr("https://example.com")], "二维码里不是验证码，请换一张"],
    [
      "a link in another format",
      [{ rawValue: LINK, format: "data_matrix" }],
      "没有找到二维码，请截得完整一些",
    ],
    ["a detector failure", new Error("detector broke"), "detector broke"],
  ])("fails on %s and closes the bitmap", async (_, codes, message) => {
    stubBitmaps();
    await expect(readQrOtpauth(file, detector(codes))).rejects.toThrow(message);
    expect(closed).toBe(1);
  });

  it("says so when the picture cannot be opened or nothing can read codes", async () => {
    stubBitmaps(true);
    await expect(readQrOtpauth(file, detector([]))).rejects.toThrow("这张图片打不开");
    await expect(readQrOtpauth(file, undefined)).rejects.toThrow(
      "这里不能识别二维码图片，请粘贴密钥或 otpauth:// 链接",
    );
  });
});
