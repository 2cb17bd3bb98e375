import { describe, expect, it } from "vitest";
import { saveMessages } from "../../../vault/saveMessages";
import { WRITES_CLOSED_MESSAGE } from "../../../storage/writeGate";
import { saveFailureText } from "./storeFailure";

const quota = Object.assign(new Error("The storage mirror could not be written: no space"), {
  name: "QuotaExceededError",
});

describe("the text an account editor shows for a failed save", () => {
  it.each([
    ["a full disk", quota, saveMessages.storageFull],
    [
      "a full disk behind the store's own failure",
      new Error("x", { cause: quota }),
      saveMessages.storageFull,
    ],
    ["a closed write gate", new Error(WRITES_CLOSED_MESSAGE), WRITES_CLOSED_MESSAGE],
    ["anything else", new Error("Input/output error (os error 5)"), "保存失败，请重试"],
    ["no error at all", undefined, "保存失败，请重试"],
  ])("%s", (_case, failure, text) => {
    expect(saveFailureText(failure)).toBe(text);
  });
});
