// Layout checks measured in the page: what shows where, as the user would see it.
import type { Locator } from "playwright-core";
import type { Page } from "./harness";

export interface Covered {
  /** Whether the element lies wholly inside the window. */
  onScreen: boolean;
  /** Every other element that a point inside the element's box hits, by tag and class. */
  under: string[];
}

/**
 * Probes a grid of points inside the element's box (a pixel in from each edge): what is hit
 * there apart from the element, its own content and the boxes around it is drawn under (or
 * over) it. Hit testing follows clipping, so a row scrolled out of a list does not count.
 */
export function coveredAt(page: Page, selector: string): Promise<Covered> {
  return page.evaluate((target) => {
    const element = document.querySelector(target);
    if (!element) throw new Error(`${target} is not in the document`);
    const box = element.getBoundingClientRect();
    const onScreen =
      box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
    const under = new Set<string>();
    const steps = 12;
    for (let i = 0; i <= steps; i++) {
      for (const y of [box.top + 1, box.top + box.height / 2, box.bottom - 1]) {
        const x = box.left + 1 + ((box.width - 2) * i) / steps;
        for (const hit of document.elementsFromPoint(x, y)) {
          if (hit === element || element.contains(hit) || hit.contains(element)) continue;
          under.add(`${hit.tagName.toLowerCase()}.${[...hit.classList].join(".")}`);
        }
      }
    }
    return { onScreen, under: [...under].sort() };
  }, selector);
}

/** Whether the element's border box lies inside the visible box of the scroller around it. */
export function withinScroller(page: Page, selector: string, scroller: string): Promise<boolean> {
  return page.evaluate(
    ([target, around]) => {
      const box = document.querySelector(target)!.getBoundingClientRect();
      const view = document.querySelector(around)!.getBoundingClientRect();
      return box.top >= view.top && box.bottom <= view.bottom;
    },
    [selector, scroller] as const,
  );
}

/**
 * Each element the locator matches, by its text, with whether a pointer at its centre reaches
 * it: hit testing follows clipping and painting order, where a driver's click does not.
 */
export function reachedAtCentre(locator: Locator): Promise<[string, boolean][]> {
  return locator.evaluateAll((elements) =>
    elements.map((element) => {
      const box = element.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return [element.textContent?.trim() ?? "", hit !== null && element.contains(hit)];
    }),
  );
}

/** Presses the element with the mouse at its centre, as a user would. */
export async function pressAtCentre(page: Page, locator: Locator): Promise<void> {
  const box = await locator.boundingBox();
  if (!box) throw new Error("the element has no box on screen");
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}
