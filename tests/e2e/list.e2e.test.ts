import { describe, expect, it } from "vitest";
import { nextFrames, useBrowser, type OpenOptions, type Page } from "./harness";

const e2e = useBrowser();

async function openList(options: OpenOptions = {}): Promise<{ page: Page; errors: string[] }> {
  const opened = await e2e.openTestPage("list", {
    viewport: { width: 1000, height: 760 },
    ...options,
  });
  await opened.page.locator(".native-row").first().waitFor();
  // Entrances move the rows and the sidebar; pointers aim at their resting places.
  await opened.page.evaluate(() =>
    Promise.all(document.getAnimations().map((animation) => animation.finished)),
  );
  await nextFrames(opened.page);
  return opened;
}

type Entry = unknown[];
const listLog = (page: Page) =>
  page.evaluate(() => [...(window as unknown as { listLog: unknown[][] }).listLog]);
const entries = async (page: Page, kind: string): Promise<Entry[]> =>
  (await listLog(page)).filter((entry) => entry[0] === kind);

const rowOrder = (page: Page) =>
  page
    .locator(".native-list > [data-sort-id]")
    .evaluateAll((rows) => rows.map((row) => (row as HTMLElement).dataset.sortId));

async function centre(page: Page, selector: string | ReturnType<Page["locator"]>) {
  const locator = typeof selector === "string" ? page.locator(selector) : selector;
  const box = await locator.boundingBox();
  if (!box) throw new Error("not on screen");
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const grip = (page: Page, title: string) =>
  page.getByRole("button", { name: "拖动排序 " + title, exact: true });

describe("row reordering", () => {
  it("a grip press that never moves 5 px opens the reorder menu and drops nothing", async () => {
    const { page, errors } = await openList();
    const start = await centre(page, grip(page, "感谢"));
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 2, start.y + 3, { steps: 3 });
    expect(await page.locator(".native-row.dragging").count()).toBe(0);
    await page.mouse.up();

    const menu = page.getByRole("menu", { name: "拖动排序 感谢" });
    await expect.poll(() => menu.isVisible()).toBe(true);
    expect(await entries(page, "drop")).toEqual([]);
    await menu.getByRole("menuitem", { name: "下移" }).click();
    expect(await menu.count()).toBe(0);
    expect(await entries(page, "step")).toEqual([["step", "s3", 1]]);
    expect(await rowOrder(page)).toEqual(["s1", "s2", "s4", "s3", "n1"]);
    expect(errors).toEqual([]);
  });

  it("opens the menu from the keyboard with moves enabled by the row's flags", async () => {
    const { page } = await openList();
    await grip(page, "置顶问候").focus();
    await page.keyboard.press("Enter");
    const menu = page.getByRole("menu", { name: "拖动排序 置顶问候" });
    // The only pinned row can move neither way.
    expect(await menu.getByRole("menuitem", { name: "上移" }).isDisabled()).toBe(true);
    expect(await menu.getByRole("menuitem", { name: "下移" }).isDisabled()).toBe(true);
    await page.keyboard.press("Escape");
    expect(await menu.count()).toBe(0);
  });

  it("drags a row onto another, refuses the pinned boundary, and lands outside drops on the last row passed", async () => {
    const { page } = await openList();
    const drag = async (title: string, path: { x: number; y: number }[]) => {
      const start = await centre(page, grip(page, title));
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      for (const point of path) await page.mouse.move(point.x, point.y, { steps: 6 });
      await page.mouse.up();
      await nextFrames(page);
    };
    const rowCentre = (id: string) => centre(page, `.native-list > [data-sort-id="${id}"]`);

    // Onto the pinned row: the hub is asked, the order keeps its pinned group.
    await drag("订单确认", [await rowCentre("s1")]);
    expect(await entries(page, "drop")).toEqual([["drop", "s2", "s1"]]);
    expect(await rowOrder(page)).toEqual(["s1", "s2", "s3", "s4", "n1"]);

    // Over 结束语, then out of every row: the drop lands on 结束语.
    const over = await rowCentre("s4");
    await drag("订单确认", [over, { x: 60, y: over.y }]);
    expect((await entries(page, "drop")).at(-1)).toEqual(["drop", "s2", "s4"]);
    expect(await rowOrder(page)).toEqual(["s1", "s3", "s4", "s2", "n1"]);
    expect(await page.locator(".native-row.dragging, .native-row.drag-over").count()).toBe(0);
    expect(
      await page
        .locator('.native-list > [data-sort-id="s2"]')
        .evaluate((row) => (row as HTMLElement).style.transform),
    ).toBe("");
  });

  it("drags sidebar folders and ignores Escape-cancelled drags", async () => {
    const { page } = await openList();
    const folderGrip = (name: string) => page.getByRole("button", { name: "拖动目录 " + name });
    const folderNames = () =>
      page
        .locator(".directory-row")
        .evaluateAll((rows) => rows.map((row) => (row as HTMLElement).dataset.sortId));
    await page.locator(".directory-row").first().hover();
    let start = await centre(page, folderGrip("询盘接待"));
    const target = await centre(page, '.directory-row[data-sort-id="报价成交"]');
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(target.x, target.y, { steps: 8 });
    await page.keyboard.press("Escape");
    await page.mouse.up();
    expect(await entries(page, "folder-drop")).toEqual([]);
    expect(await folderNames()).toEqual(["询盘接待", "产品样品", "报价成交"]);

    await page.locator(".directory-row").first().hover();
    start = await centre(page, folderGrip("询盘接待"));
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(target.x, target.y, { steps: 8 });
    await page.mouse.up();
    expect(await entries(page, "folder-drop")).toEqual([["folder-drop", "询盘接待", "报价成交"]]);
    expect(await folderNames()).toEqual(["产品样品", "报价成交", "询盘接待"]);
  });
});

describe("row entrance", () => {
  it("marks rows entered once, so a re-render never replays the entrance", async () => {
    const { page } = await openList();
    const marks = () =>
      page
        .locator(".native-list > .native-row")
        .evaluateAll((rows) =>
          rows.map((row) => [
            row.hasAttribute("data-entered"),
            getComputedStyle(row).animationName,
          ]),
        );
    expect(await marks()).toEqual(Array(5).fill([true, "none"]));
    // Expanding a row re-renders every row of the list.
    await page.getByRole("button", { name: "展开 感谢" }).click();
    await nextFrames(page);
    expect(await marks()).toEqual(Array(5).fill([true, "none"]));
  });
});

describe("placeholder inputs", () => {
  const input = (page: Page, name: string) => page.getByRole("textbox", { name: "变量 " + name });
  const focusedVar = (page: Page) =>
    page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.var ?? null);

  it("Enter moves to the next blank input, wrapping round, and copies when none is left", async () => {
    const { page, errors } = await openList({ path: "?expand=s2" });
    await input(page, "Date").click();
    await page.keyboard.type("Friday");
    await page.keyboard.press("Enter");
    // From the last input it wraps to the first blank one.
    expect(await focusedVar(page)).toBe("Order No");
    await page.keyboard.type("A-17");
    await page.keyboard.press("Enter");
    expect(await focusedVar(page)).toBe("Customer");
    await page.keyboard.type("Ann");
    expect(await entries(page, "copy")).toEqual([]);
    await page.keyboard.press("Enter");
    expect(await entries(page, "copy")).toEqual([["copy", "Order A-17 for Ann ships on Friday."]]);
    expect(errors).toEqual([]);
  });

  it("does nothing on Enter while an input method is composing", async () => {
    const { page } = await openList({ path: "?expand=s2" });
    await input(page, "Order No").click();
    await page.keyboard.type("A-1");
    await input(page, "Order No").evaluate((el) => {
      el.dispatchEvent(
        new KeyboardEvent("keydown", { key: "Enter", isComposing: true, bubbles: true }),
      );
    });
    await nextFrames(page);
    expect(await focusedVar(page)).toBe("Order No");
    expect(await entries(page, "copy")).toEqual([]);
    expect(await entries(page, "missing")).toEqual([]);
  });

  it("a press selects the whole value; Escape leaves the input without reaching the window", async () => {
    const { page } = await openList({ path: "?expand=s1" });
    const name = input(page, "Name");
    // The built-in default fills Name.
    expect(await name.inputValue()).toBe("Friend");
    await name.click();
    expect(
      await name.evaluate((el) => [
        (el as HTMLInputElement).selectionStart,
        (el as HTMLInputElement).selectionEnd,
      ]),
    ).toEqual([0, 6]);
    // Built-in options float above the chip and do not take the focus.
    const popup = page.getByRole("listbox", { name: "Name 常用" });
    await popup.getByRole("option", { name: "Lovely" }).click();
    expect(await entries(page, "set-fill")).toEqual([["set-fill", "Name", "Lovely"]]);
    expect(await focusedVar(page)).toBe("Name");
    await page.evaluate(() =>
      window.addEventListener("keydown", (event) => {
        if (event.key === "Escape")
          (window as unknown as { listLog: unknown[][] }).listLog.push(["window-escape"]);
      }),
    );
    await page.keyboard.press("Escape");
    expect(await focusedVar(page)).toBe(null);
    expect(await entries(page, "window-escape")).toEqual([]);
    expect(await popup.count()).toBe(0);
  });

  it("a right press pins the value without the web view's menu, and pins survive a reload", async () => {
    const { page } = await openList({ path: "?expand=s2" });
    await page.evaluate(() =>
      window.addEventListener("contextmenu", (event) =>
        (window as unknown as { listLog: unknown[][] }).listLog.push([
          "contextmenu",
          event.defaultPrevented,
        ]),
      ),
    );
    await input(page, "Customer").click();
    await page.keyboard.type("  Zed ");
    await input(page, "Customer").click({ button: "right" });
    expect(await entries(page, "pin-value")).toEqual([["pin-value", "Customer", "Zed", "pinned"]]);
    expect(await entries(page, "contextmenu")).toEqual([["contextmenu", true]]);
    expect(await page.locator(".var-chip[data-pinned]").count()).toBe(1);

    await page.reload();
    await page.locator(".var-memory").waitFor();
    const chip = page.locator('.var-memory-option[data-option-value="Zed"]');
    expect(await chip.getAttribute("data-pinned")).toBe("");
    expect(await page.evaluate(() => localStorage.getItem("quillet.pinned-values.v1"))).toBe(
      '{"Customer":["Zed"]}',
    );

    // A second right press unpins.
    await input(page, "Customer").fill("Zed");
    await input(page, "Customer").click({ button: "right" });
    expect((await entries(page, "pin-value")).at(-1)).toEqual([
      "pin-value",
      "Customer",
      "Zed",
      "unpinned",
    ]);
  });
});

describe("remembered value chips", () => {
  const memory = encodeURIComponent(JSON.stringify({ Customer: ["Ann", "Bob", "Cy"] }));
  const chipOrder = (page: Page) =>
    page
      .locator(".var-memory-option")
      .evaluateAll((chips) => chips.map((chip) => (chip as HTMLElement).dataset.optionValue));

  it("a grip drag below 6 px does nothing; from 6 px it drags and reorders", async () => {
    const { page, errors } = await openList({ path: `?expand=s2&memory=${memory}` });
    expect(await chipOrder(page)).toEqual(["Ann", "Bob", "Cy"]);
    const start = await centre(page, page.getByRole("button", { name: "拖动排序 Ann" }));
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 5, start.y, { steps: 5 });
    expect(await page.locator(".var-memory-option[data-dragging]").count()).toBe(0);
    await page.mouse.up();
    expect(await entries(page, "reorder-value")).toEqual([]);
    expect(await chipOrder(page)).toEqual(["Ann", "Bob", "Cy"]);
    await page.keyboard.press("Escape");

    const bob = await centre(
      page,
      '.var-memory-option[data-option-value="Bob"] > button:last-child',
    );
    const again = await centre(page, page.getByRole("button", { name: "拖动排序 Ann" }));
    await page.mouse.move(again.x, again.y);
    await page.mouse.down();
    await page.mouse.move(again.x + 6, again.y, { steps: 2 });
    expect(await page.locator(".var-memory-option[data-dragging]").count()).toBe(1);
    await page.mouse.move(bob.x, bob.y, { steps: 8 });
    await page.mouse.up();
    expect((await entries(page, "reorder-value"))[0]).toEqual([
      "reorder-value",
      "Customer",
      "Ann",
      "Bob",
    ]);
    expect(await chipOrder(page)).toEqual(["Bob", "Ann", "Cy"]);
    // The chip settles into its place by an animation: a condition, however long that takes.
    await expect
      .poll(() =>
        page
          .locator('.var-memory-option[data-option-value="Ann"]')
          .evaluate((chip) => [
            (chip as HTMLElement).style.transform,
            chip.hasAttribute("data-dragging"),
          ]),
      )
      .toEqual(["", false]);
    expect(errors).toEqual([]);
  });

  it("a right press on a chip opens its menu: pin, unpin and forget", async () => {
    const { page } = await openList({ path: `?expand=s2&memory=${memory}` });
    const bob = page.getByRole("button", { name: "Bob", exact: true });
    const menu = page.getByRole("menu", { name: "常用值" });
    await bob.click({ button: "right" });
    expect(await menu.getByRole("menuitem", { name: "解锁" }).isDisabled()).toBe(true);
    await menu.getByRole("menuitem", { name: "固定" }).click();
    expect(await menu.count()).toBe(0);
    expect(await entries(page, "pin-value")).toEqual([["pin-value", "Customer", "Bob", "pinned"]]);
    // Pinned values lead the options.
    expect(await chipOrder(page)).toEqual(["Bob", "Ann", "Cy"]);

    await bob.click({ button: "right" });
    expect(await menu.getByRole("menuitem", { name: "固定" }).isDisabled()).toBe(true);
    await page.keyboard.press("Escape");
    expect(await menu.count()).toBe(0);

    await bob.click({ button: "right" });
    await menu.getByRole("menuitem", { name: "删除" }).click();
    expect(await chipOrder(page)).toEqual(["Ann", "Cy"]);
    expect(await page.evaluate(() => localStorage.getItem("quillet.pinned-values.v1"))).toBe("{}");
  });

  it("picking a chip keeps the focus in the placeholder input; the strip collapses and stays collapsed", async () => {
    const { page } = await openList({ path: `?expand=s2&memory=${memory}` });
    await page.getByRole("textbox", { name: "变量 Customer" }).click();
    await page.getByRole("button", { name: "Bob", exact: true }).click();
    expect(await entries(page, "set-fill")).toEqual([["set-fill", "Customer", "Bob"]]);
    expect(
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.var),
    ).toBe("Customer");
    await page.getByRole("button", { name: "收起常用值" }).click();
    expect(await page.locator(".var-memory-option").count()).toBe(0);
    await page.reload();
    await page.getByRole("button", { name: "展开常用值" }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("quillet.values-collapsed"))).toBe("1");
  });
});
