import { describe, expect, it } from "vitest";
import { checkRecoveryForm, recoveryDraftOf, recoveryRecordOf, recoverySite } from "./recoveryForm";

describe("recovery-code form", () => {
  it.each([
    [
      { name: "", codes: "" },
      { name: "请填写名称", codes: "请粘贴恢复码，一行一个" },
    ],
    [{ name: "n", codes: "a,b；b\nc" }, {}],
    [{ name: "", codes: "a" }, { name: "请填写名称" }],
    [
      { name: "n", codes: Array.from({ length: 51 }, (_, i) => "c" + i).join("\n") },
      { codes: "最多 50 个恢复码" },
    ],
    [{ name: "n", codes: "😀".repeat(81) }, { codes: "有一行太长了，看起来不是恢复码" }],
  ])("puts each problem under its field: %o", (fields, messages) => {
    expect(checkRecoveryForm({ ...recoveryDraftOf(), ...fields })).toEqual(messages);
  });

  it("saves the parsed codes with the site and note cut to their limits", () => {
    const saved = recoveryRecordOf(
      { name: " G ", site: " " + "s".repeat(70), codes: "x, y\n\nx", note: " " + "备".repeat(210) },
      undefined,
      3,
      () => "id",
    );
    expect(saved).toMatchObject({
      name: "G",
      site: "s".repeat(60),
      codes: ["x", "y"],
      note: "备".repeat(200),
    });
    expect(recoveryDraftOf(saved).codes).toBe("x\ny");
  });

  it.each([
    ["github.com/settings", "GitHub 备用", "github"],
    ["GitHub", "备用", "github"],
    ["", "GitHub 恢复码", "github"],
    ["my-shop.example.com", "x", "example.com"],
    ["小店", "x", "name:小店"],
  ])("badge of site %j named %j", (site, name, key) => {
    expect(recoverySite({ site, name }).key).toBe(key);
  });
});
