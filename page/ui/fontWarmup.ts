// The engine looks a font up (size, weight and the fallbacks for CJK glyphs) the first time text
// in it is laid out, and that lookup is slow: a dialog that brings a dozen new faces spent over
// half a second in its first layout. Laying its text out once, out of sight and at idle, moves
// that cost off the press that opens it.
import { whenIdle } from "./whenIdle";

/** The text of `root`, grouped by the font it is drawn in (a CSS `font` value). */
export function textByFont(root: Element): Map<string, string> {
  const runs = new Map<string, string>();
  for (const element of root.querySelectorAll("*")) {
    const own = [...element.childNodes]
      .filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.textContent ?? "")
      .join("");
    const text = own + (element.getAttribute("placeholder") ?? "");
    if (text.trim() === "") continue;
    const style = getComputedStyle(element);
    const font = [style.fontStyle, style.fontWeight, style.fontSize, style.fontFamily].join(" ");
    runs.set(font, (runs.get(font) ?? "") + text);
  }
  return runs;
}

/** A container that is laid out but never drawn, reached by pointer, focus or assistive tools. */
export function unseenHost(parent: Element): HTMLElement {
  const host = document.createElement("div");
  host.setAttribute("aria-hidden", "true");
  host.inert = true;
  host.style.cssText =
    "position:fixed;left:-10000px;top:0;width:800px;visibility:hidden;pointer-events:none;contain:layout paint";
  parent.append(host);
  return host;
}

/**
 * Lays each font's text out once, one font per quiet moment so no single task holds the page
 * for long. Returns a cancel.
 */
export function warmFonts(runs: Map<string, string>, parent: Element): () => void {
  const pending = [...runs];
  let cancel = () => {};
  const next = () => {
    const run = pending.shift();
    if (!run) return;
    const host = unseenHost(parent);
    const line = document.createElement("p");
    line.style.font = run[0];
    line.textContent = run[1];
    host.append(line);
    line.getBoundingClientRect();
    host.remove();
    cancel = whenIdle(next);
  };
  cancel = whenIdle(next);
  return () => cancel();
}
