import { describe, expect, it } from "vitest";
import { findHighlightBlock, unwrapHighlight, wrapHighlight } from "./highlight";

/** Selection given by "|" marks around the selected part. */
function select(marked: string): [string, number, number] {
  const start = marked.indexOf("|");
  const end = marked.indexOf("|", start + 1) - 1;
  return [marked.replaceAll("|", ""), start, end];
}

describe("wrapHighlight", () => {
  it.each([
    ["Hi| Ann |, bye", "Hi [Ann] , bye", [3, 8]],
    ["|Order 12|", "[Order 12]", [0, 10]],
    ["x [Name] |y|", "x [Name] [y]", [9, 12]],
  ])("wraps %j", (marked, text, [selectionStart, selectionEnd]) => {
    expect(wrapHighlight(...select(marked))).toEqual({
      ok: true,
      text,
      selectionStart,
      selectionEnd,
    });
  });

  it.each([
    ["Hi |  |there", "先选中一段文字，再设为高亮"],
    ["Hi ||there", "先选中一段文字，再设为高亮"],
    ["Hi |a]b| there", "选中的文字里不能有方括号或换行"],
    ["Hi |a\nb| there", "选中的文字里不能有方括号或换行"],
    ["Hi [Na|me] th|ere", "选中的文字里不能有方括号或换行"],
    [`|${"好".repeat(41)}|`, "高亮的文字最多 40 个字"],
    ["Hi [Cu|stom|er] there", "这里已经是高亮块了"],
    ["Hi [line\nCu|stom|er] there", "这里已经是高亮块了"],
  ])("refuses %j", (marked, message) => {
    expect(wrapHighlight(...select(marked))).toEqual({ ok: false, message });
  });

  it("counts code points, so 40 emoji fit", () => {
    const [text, start, end] = select(`|${"😀".repeat(40)}|`);
    expect(wrapHighlight(text, start, end).ok).toBe(true);
  });
});

describe("unwrapHighlight", () => {
  it("removes the brackets of the block around the caret and selects its text", () => {
    expect(unwrapHighlight("Hi [ Ann ] bye", 6, 6)).toEqual({
      ok: true,
      text: "Hi  Ann  bye",
      selectionStart: 3,
      selectionEnd: 8,
    });
  });

  it("refuses outside a narrow block, also inside a block with a line break", () => {
    const message = "光标放在高亮块里，再取消高亮";
    expect(unwrapHighlight("Hi Ann", 4, 4)).toEqual({ ok: false, message });
    expect(unwrapHighlight("Hi [An\nn] bye", 5, 5)).toEqual({ ok: false, message });
    expect(findHighlightBlock("[a] [b]", 5, 6)).toEqual({ open: 4, close: 7 });
    expect(unwrapHighlight("a [ ] b", 3, 3)).toMatchObject({ ok: true, text: "a   b" });
  });
});
