import { describe, expect, it } from "vitest";
import { nextFrames, screenshotPath, useBrowser, type Page } from "./harness";

const e2e = useBrowser();

const token = (page: Page, name: string) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);

describe("gallery", () => {
  it.each(["light", "dark"] as const)("renders every component in %s", async (theme) => {
    const { page, errors } = await e2e.openTestPage("gallery", {
      path: `?theme=${theme}`,
      viewport: { width: 1180, height: 1400 },
    });
    await page.locator(".grid-sample .image-tile").first().waitFor();
    // Let entrances finish before the picture is taken.
    await page.evaluate(() =>
      Promise.all(document.getAnimations().map((animation) => animation.finished)),
    );
    await page.screenshot({ path: await screenshotPath(`gallery-${theme}`), fullPage: true });
    expect(await token(page, "--bg")).toBe(theme === "dark" ? "#1c1b19" : "#faf9f5");
    const body = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(body).toBe(theme === "dark" ? "rgb(28, 27, 25)" : "rgb(250, 249, 245)");
    expect(errors).toEqual([]);
  });
});

describe("start screens", () => {
  it.each(["loading", "error"])("centres the %s screen on the page colour", async (part) => {
    const { page, errors } = await e2e.openTestPage("gallery", {
      path: `?part=${part}`,
      viewport: { width: 680, height: 620 },
    });
    const main = page.locator("main");
    await main.waitFor();
    await page.screenshot({ path: await screenshotPath(`start-${part}`) });
    const box = await main.boundingBox();
    expect(box?.height).toBe(620);
    const mark = await page.locator(".vault-mark").boundingBox();
    expect(Math.abs((mark?.y ?? 0) + (mark?.height ?? 0) / 2 - 310)).toBeLessThan(
      part === "loading" ? 1 : 120,
    );
    expect(errors).toEqual([]);
  });
});

describe("theme", () => {
  // data-theme wins over the system; without it the system preference decides.
  it.each([
    ["dark", "light", "#1c1b19", "#f1efe7", "dark"],
    ["light", "dark", "#faf9f5", "#1f1e1c", "light"],
    ["system", "dark", "#1c1b19", "#f1efe7", "dark"],
    ["system", "light", "#faf9f5", "#1f1e1c", "light"],
  ] as const)(
    "data-theme %s with the system in %s",
    async (theme, colorScheme, bg, ink, scheme) => {
      const { page } = await e2e.openTestPage("gallery", { path: `?theme=${theme}`, colorScheme });
      await nextFrames(page);
      expect(await token(page, "--bg")).toBe(bg);
      expect(await token(page, "--ink")).toBe(ink);
      expect(
        await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme),
      ).toBe(scheme);
    },
  );

  it("turns light at once when the preference changes although the system stays dark", async () => {
    const { page } = await e2e.openTestPage("gallery", {
      path: "?theme=system",
      colorScheme: "dark",
    });
    await nextFrames(page);
    expect(await token(page, "--accent")).toBe("#c8663f");
    await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
    expect(await token(page, "--accent")).toBe("#b5593a");
    expect(await token(page, "--menu-bg")).toBe("#fff");
  });
});
