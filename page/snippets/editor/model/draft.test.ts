import { describe, expect, it } from "vitest";
import { finishAi, undoAi, type CompareTidy } from "./ai";
import {
  applyHighlight,
  createEditorDraft,
  initialEditorFolder,
  setDraftText,
  textHint,
} from "./draft";
import { wrapHighlight } from "./highlight";

const stages = ["询盘接待", "产品样品"];

describe("initial folder", () => {
  it.each([
    ["snippet", "产品样品", undefined, "产品样品"],
    ["snippet", undefined, " 产品样品 ", "产品样品"],
    ["snippet", "  ", undefined, "询盘接待"],
    ["snippet", "gone", undefined, ""],
    ["secret", undefined, undefined, ""],
    ["secret", ` ${"x".repeat(35)}`, undefined, "x".repeat(30)],
  ] as const)("%s folder %j, default %j → %j", (kind, itemFolder, defaultFolder, expected) => {
    expect(initialEditorFolder(kind, stages, itemFolder, defaultFolder)).toBe(expected);
  });
});

describe("editor working copy", () => {
  const draft = { ...createEditorDraft({ kind: "snippet", folders: stages }), text: "Hi Ann" };

  it("shows highlight names, refusals and the default hint", () => {
    expect(textHint(draft)).toBe("想让某个词复制时能自己填？选中它，点「设为高亮」。");
    const wrapped = applyHighlight(draft, wrapHighlight(draft.text, 3, 6));
    expect(wrapped.text).toBe("Hi [Ann]");
    expect(textHint({ ...wrapped, text: "Hi [Ann] [Order]" })).toBe(
      "高亮块：Ann、Order。复制时可以在这些位置填写。",
    );
    const refused = applyHighlight(wrapped, wrapHighlight(wrapped.text, 4, 6));
    expect(refused.text).toBe("Hi [Ann]");
    expect(textHint(refused)).toBe("这里已经是高亮块了");
    expect(textHint(setDraftText(refused, "Hi [Ann]!"))).toBe(
      "高亮块：Ann。复制时可以在这些位置填写。",
    );
  });

  it("applies AI results unless stale, and undoes them", () => {
    const compare: CompareTidy = (input, current, result) => {
      if (current !== input) return { status: "stale" };
      if (result.trim() === "") return { status: "empty", message: "m" };
      return { status: "replaced", text: result.trim() };
    };
    const running = { ...draft, ai: "polish" as const };

    const done = finishAi(running, "polish", "Hi Ann", { text: " Hello Ann " }, compare);
    expect(done).toMatchObject({
      ai: "idle",
      text: "Hello Ann",
      aiUndo: "Hi Ann",
      aiNotice: "已润色",
    });
    expect(undoAi(done)).toMatchObject({ text: "Hi Ann", aiUndo: null, aiNotice: "" });
    expect(setDraftText(done, "typed").aiUndo).toBeNull();

    expect(finishAi(running, "polish", "Hi", { text: "Hello" }, compare)).toEqual({
      ...draft,
      ai: "idle",
    });
    expect(finishAi(running, "organize", "Hi Ann", { text: " " }, compare).aiNotice).toBe("m");
    expect(
      finishAi(running, "polish", "Hi Ann", { text: "", error: "AI 接口：超时" }, compare).aiNotice,
    ).toBe("AI 接口：超时");
    expect(
      finishAi(running, "polish", "Hi Ann", { text: "", unavailable: true }, compare).aiNotice,
    ).toBe("还没有可用的 AI：请在 设置 → AI 里填写自己的接口，才能润色；「AI 整理」仍可使用");
  });
});
