import { describe, expect, it } from "vitest";
import { screenshotPath, useBrowser, type Page } from "./harness";

const e2e = useBrowser();

interface BadgeLook {
  width: number;
  height: number;
  label: string | null;
  background: string;
  inner: { tag: string; width: number; height: number } | null;
  fill: string | null;
  fontSize: string;
  text: string;
  draggable: string | null;
}

function look(page: Page, size: number, id: string): Promise<BadgeLook> {
  return page.locator(`.size-${size} [data-badge="${id}"] .site-badge`).evaluate((badge) => {
    const box = badge.getBoundingClientRect();
    const inner = badge.querySelector("svg, img");
    const innerBox = inner?.getBoundingClientRect();
    const style = getComputedStyle(badge);
    return {
      width: box.width,
      height: box.height,
      label: badge.getAttribute("aria-label"),
      background: style.backgroundColor,
      inner:
        inner && innerBox
          ? { tag: inner.tagName.toLowerCase(), width: innerBox.width, height: innerBox.height }
          : null,
      fill: badge.querySelector("path")?.getAttribute("fill") ?? null,
      fontSize: style.fontSize,
      text: (badge as HTMLElement).innerText,
      draggable: inner?.getAttribute("draggable") ?? null,
    };
  });
}

describe("site badge", () => {
  it.each([20, 28])("draws the mark, the icon and the letter at %d px", async (size) => {
    const { page, errors } = await e2e.openTestPage("badges", {
      viewport: { width: 400, height: 120 },
    });
    await page.locator(`.size-${size} .site-badge`).first().waitFor();
    await page
      .locator(`.size-${size}`)
      .screenshot({ path: await screenshotPath(`badges-${size}`) });

    const mark = Math.round(0.58 * size);
    const github = await look(page, size, "github");
    expect(github).toMatchObject({ width: size, height: size, label: "GitHub", fill: "#fff" });
    expect(github.inner).toEqual({ tag: "svg", width: mark, height: mark });
    expect(github.background).toBe("rgb(24, 23, 23)");

    const mailchimp = await look(page, size, "mailchimp");
    expect(mailchimp.fill).toBe("#222");
    expect(mailchimp.background).toBe("rgb(255, 224, 27)");

    const icon = await look(page, size, "icon");
    const iconSize = Math.round(0.72 * size);
    expect(icon).toMatchObject({ width: size, height: size, label: "shop.example" });
    expect(icon.inner).toEqual({ tag: "img", width: iconSize, height: iconSize });
    expect(icon.draggable).toBe("false");

    for (const [id, letter] of [
      ["letterA", "a"],
      ["letterF", "f"],
      ["letterE", "e"],
    ]) {
      const badge = await look(page, size, id);
      expect(badge).toMatchObject({ width: size, height: size, inner: null, text: letter });
      expect(badge.fontSize).toBe(`${Math.round(0.46 * size)}px`);
    }
    expect(errors).toEqual([]);
  });
});
