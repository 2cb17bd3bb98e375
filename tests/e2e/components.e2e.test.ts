import { describe, expect, it } from "vitest";
import { nextFrames, useBrowser, type OpenOptions, type Page } from "./harness";

const e2e = useBrowser();

async function openGallery(options: OpenOptions = {}): Promise<Page> {
  const { page } = await e2e.openTestPage("gallery", {
    viewport: { width: 1180, height: 900 },
    path: "?part=bench",
    ...options,
  });
  await page.locator("#bench .bench-frame .bench-row").first().waitFor();
  await nextFrames(page);
  return page;
}

const galleryLog = (page: Page) =>
  page.evaluate(() => [...(window as unknown as { galleryLog: string[] }).galleryLog]);
const clearLog = (page: Page) =>
  page.evaluate(() => {
    (window as unknown as { galleryLog: string[] }).galleryLog.length = 0;
  });

async function centreOf(page: Page, selector: string) {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`${selector} is not on screen`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

describe("tab strip", () => {
  const many = "#bench .bench-many";

  it.each([
    [3, true],
    [4, false],
  ])("a mouse drag of %d px selects the tab under it: %s", async (distance, selects) => {
    const page = await openGallery();
    await clearLog(page);
    const start = await centreOf(page, `${many} [data-tab-id="t1"]`);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x - distance, start.y, { steps: distance });
    const dragging = await page.locator(many).evaluate((el) => el.classList.contains("dragging"));
    await page.mouse.up();
    await nextFrames(page);

    const log = await galleryLog(page);
    const scrollLeft = await page.locator(many).evaluate((el) => el.scrollLeft);
    expect(dragging).toBe(!selects);
    expect(log.includes("strip:t1")).toBe(selects);
    expect(log.filter((entry) => entry.startsWith("strip:"))).toHaveLength(selects ? 1 : 0);
    expect(scrollLeft).toBe(selects ? 0 : distance);
    // The strip sits in a title band, yet its presses never start a window drag.
    expect(log).not.toContain("title-drag");
    expect(await page.locator(many).evaluate((el) => el.classList.contains("dragging"))).toBe(
      false,
    );
  });

  it("turns a vertical wheel into sideways scrolling only while the strip overflows", async () => {
    const page = await openGallery();
    await clearLog(page);
    const fit = await centreOf(page, "#bench .bench-fit");
    await page.mouse.move(fit.x, fit.y);
    await page.mouse.wheel(0, 120);
    await expect.poll(() => galleryLog(page)).toEqual(["wheel:free"]);

    await clearLog(page);
    const overflowing = await centreOf(page, many);
    await page.mouse.move(overflowing.x, overflowing.y);
    await page.mouse.wheel(0, 120);
    await expect.poll(() => galleryLog(page)).toEqual(["wheel:taken"]);
    expect(await page.locator(many).evaluate((el) => el.scrollLeft)).toBe(120);
  });

  it("centres the newly active tab", async () => {
    const page = await openGallery({ reducedMotion: "reduce" });
    await page.locator(`${many} [data-tab-id="t5"]`).dispatchEvent("click");
    await nextFrames(page);
    const offset = await page.locator(many).evaluate((strip) => {
      const tab = strip.querySelector('[data-tab-id="t5"]')!.getBoundingClientRect();
      const box = strip.getBoundingClientRect();
      return tab.left + tab.width / 2 - (box.left + strip.clientWidth / 2);
    });
    expect(Math.abs(offset)).toBeLessThanOrEqual(1);
    expect(await page.locator(`${many} [data-tab-id="t5"]`).getAttribute("aria-pressed")).toBe(
      "true",
    );
  });

  it("keeps a placeholder tab's width without offering it", async () => {
    const page = await openGallery();
    const placeholder = page.locator("#bench .bench-fit .mini-tab.placeholder");
    expect(await placeholder.isDisabled()).toBe(true);
    expect(await placeholder.evaluate((el) => el.getBoundingClientRect().width)).toBeGreaterThan(
      10,
    );
    expect(await placeholder.evaluate((el) => getComputedStyle(el).visibility)).toBe("hidden");
  });
});

describe("segmented control", () => {
  /**
   * The highlight's distances from the selected button: now, or, after a click on the option
   * `press` inside the page, at each frame until it has settled; `span` is how far it goes.
   */
  const pillOffsets = (page: Page, control: string, press = "") =>
    page.locator(control).evaluate(async (group, label) => {
      const left = (selector: string) =>
        group.querySelector(selector)!.getBoundingClientRect().left;
      const offset = () => Math.abs(left(".arc-seg-pill") - left("button.active"));
      if (label === "") return { span: 0, samples: [offset()] };
      const target = [...group.querySelectorAll("button")].find(
        (button) => button.textContent?.trim() === label,
      )!;
      const span = Math.abs(target.getBoundingClientRect().left - left("button.active"));
      target.click();
      const samples: number[] = [];
      for (let frame = 0; frame < 120 && samples.slice(-2).join() !== "0,0"; frame++) {
        await new Promise((done) => requestAnimationFrame(done));
        samples.push(Math.round(offset() * 10) / 10);
      }
      return { span, samples };
    }, press);
  const pillOffset = async (page: Page, control: string) =>
    (await pillOffsets(page, control)).samples[0]!;

  it.each([
    ["reduce", true],
    ["no-preference", false],
  ] as const)("with motion preference %s the highlight jumps: %s", async (reducedMotion, jumps) => {
    const page = await openGallery({ reducedMotion });
    // Clicked and sampled inside the page, frame by frame: a slide passes through places
    // between the two buttons however slow the machine, a jump never does.
    const { span, samples } = await pillOffsets(page, "#bench .bench-seg", "第三");
    const between = samples.filter((offset) => offset > 2 && offset < span - 2);
    expect(span).toBeGreaterThan(20);
    expect(between.length > 0).toBe(!jumps);
    expect(samples.at(-1)).toBe(0);
    // The other control on the page keeps its own highlight.
    expect(await pillOffset(page, "#bench .bench-seg-radio")).toBeLessThan(0.5);
    expect(await page.locator("#bench .bench-seg .arc-seg-pill").count()).toBe(1);
  });

  it("exposes pressed buttons or a radio group", async () => {
    const page = await openGallery();
    const pressed = page.locator("#bench .bench-seg");
    expect(await pressed.getAttribute("role")).toBe("group");
    expect(await pressed.locator("button.active").getAttribute("aria-pressed")).toBe("true");
    const radio = page.locator("#bench .bench-seg-radio");
    expect(await radio.getAttribute("role")).toBe("radiogroup");
    expect(await radio.locator('[role="radio"][aria-checked="true"]').textContent()).toBe("X");
  });
});

describe("copy icon", () => {
  const checkDrawn = (page: Page) =>
    page.locator('#bench .bench-copy svg[data-glyph="check"] path').evaluate((path) => {
      const dash = getComputedStyle(path).strokeDasharray;
      return dash === "none" ? 1 : parseFloat(dash);
    });

  it.each([
    ["reduce", true],
    ["no-preference", false],
  ] as const)(
    "with motion preference %s the check shows whole at once: %s",
    async (reducedMotion, whole) => {
      const page = await openGallery({ reducedMotion });
      // Clicked and sampled inside the page, so a slow test machine cannot skip the drawing.
      const drawn = await page.locator("#bench .bench-copy").evaluate(async (button) => {
        (button as HTMLButtonElement).click();
        for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
        const path = button.querySelector('svg[data-glyph="check"] path');
        const dash = path ? getComputedStyle(path).strokeDasharray : "";
        return dash === "none" ? 1 : parseFloat(dash);
      });
      if (whole) expect(drawn).toBeGreaterThanOrEqual(0.999);
      else expect(drawn).toBeLessThan(0.9);
      await expect.poll(() => checkDrawn(page)).toBeGreaterThanOrEqual(0.999);
    },
  );
});

describe("scroll frame", () => {
  const frame = "#bench .bench-frame";
  const list = `${frame} > .native-list`;
  const attrs = (page: Page, selector: string) =>
    page.locator(selector).evaluate((el) => ({
      overflow: el.hasAttribute("data-overflow"),
      scrolled: el.hasAttribute("data-scrolled"),
      active: el.hasAttribute("data-active"),
    }));

  it("shows no rail and no shade for a list that fits", async () => {
    const page = await openGallery();
    expect(await attrs(page, "#bench .bench-frame-short")).toMatchObject({
      overflow: false,
      scrolled: false,
    });
    expect(
      await page
        .locator("#bench .bench-frame-short .scroll-rail")
        .evaluate((el) => getComputedStyle(el).visibility),
    ).toBe("hidden");
  });

  it("marks overflow, scrolling and activity, and sizes the thumb", async () => {
    const page = await openGallery();
    expect(await attrs(page, frame)).toEqual({ overflow: true, scrolled: false, active: false });
    const { thumb, share } = await page.locator(frame).evaluate((el) => {
      const scroller = el.querySelector(".native-list")!;
      return {
        thumb: el.querySelector(".scroll-rail-thumb")!.getBoundingClientRect().height,
        share: Math.round(
          (el.querySelector(".scroll-rail")!.clientHeight * scroller.clientHeight) /
            scroller.scrollHeight,
        ),
      };
    });
    expect(thumb).toBe(share);
    expect(thumb).toBeGreaterThan(24);

    await page.locator(list).evaluate((el) => (el.scrollTop = 1));
    await expect
      .poll(() => attrs(page, frame))
      .toEqual({ overflow: true, scrolled: true, active: true });
    await page.locator(list).evaluate((el) => (el.scrollTop = 0));
    await expect.poll(() => attrs(page, frame)).toMatchObject({ scrolled: false });
    await expect.poll(() => attrs(page, frame), { timeout: 3000 }).toMatchObject({ active: false });
  });

  it.each(["reduce", "no-preference"] as const)(
    "pages by 450 px on a rail press below the thumb of a 500 px view (%s)",
    async (reducedMotion) => {
      const page = await openGallery({ reducedMotion });
      expect(await page.locator(list).evaluate((el) => el.clientHeight)).toBe(500);
      const rail = await centreOf(page, `${frame} .scroll-rail`);
      await page.mouse.click(rail.x, rail.box.y + rail.box.height - 20);
      await expect.poll(() => page.locator(list).evaluate((el) => el.scrollTop)).toBe(450);
      await page.mouse.click(rail.x, rail.box.y + 2);
      await expect.poll(() => page.locator(list).evaluate((el) => el.scrollTop)).toBe(0);
    },
  );

  it("scrolls by the thumb's share of the free rail while the thumb is dragged", async () => {
    const page = await openGallery();
    const thumb = await centreOf(page, `${frame} .scroll-rail-thumb`);
    await page.mouse.move(thumb.x, thumb.y);
    await page.mouse.down();
    await page.mouse.move(thumb.x, thumb.y + 50, { steps: 5 });
    expect(await page.locator(frame).evaluate((el) => el.hasAttribute("data-dragging"))).toBe(true);
    await page.mouse.up();
    const expected = await page.locator(frame).evaluate((el) => {
      const scroller = el.querySelector(".native-list")!;
      const rail = el.querySelector(".scroll-rail")!.clientHeight;
      const thumbHeight = el.querySelector(".scroll-rail-thumb")!.getBoundingClientRect().height;
      const max = scroller.scrollHeight - scroller.clientHeight;
      return (50 * max) / (rail - thumbHeight);
    });
    expect(await page.locator(list).evaluate((el) => el.scrollTop)).toBeCloseTo(expected, 0);
    expect(await page.locator(frame).evaluate((el) => el.hasAttribute("data-dragging"))).toBe(
      false,
    );
  });
});

describe("style sheet", () => {
  const addRow = (page: Page) =>
    page.evaluate(() => {
      const row = document.createElement("article");
      row.className = "native-row snippet-row";
      row.textContent = "新行";
      document.querySelector("#bench")!.append(row);
      const style = getComputedStyle(row);
      return {
        opacity: style.opacity,
        name: style.animationName,
        duration: style.animationDuration,
      };
    });

  it("lets a row entering during rest show at once while other animations pause", async () => {
    const page = await openGallery();
    await page.evaluate(() => document.documentElement.classList.add("quillet-idle"));
    expect(await addRow(page)).toMatchObject({ opacity: "1", name: "none" });
    const paused = await page.evaluate(() => {
      const menu = document.createElement("div");
      menu.className = "folder-menu";
      document.body.append(menu);
      const style = getComputedStyle(menu);
      return [style.animationName, style.animationPlayState, style.caretColor];
    });
    expect(paused).toEqual(["menu-in", "paused", "rgba(0, 0, 0, 0)"]);
  });

  it("plays entrances in an instant under reduced motion", async () => {
    const page = await openGallery({ reducedMotion: "reduce" });
    expect(await addRow(page)).toMatchObject({ name: "row-in", duration: "1e-06s" });
  });
});
