// The settings dialog's faces, laid out before its first opening. It is drawn here as markup
// only: no effect runs, so nothing is written and the shell is not called.
import type { ReactElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { textByFont, unseenHost, warmFonts } from "../ui/fontWarmup";

/** Markup that fetches nothing and takes no focus once inserted. */
function inertCopy(markup: string): DocumentFragment {
  const template = document.createElement("template");
  template.innerHTML = markup;
  for (const element of template.content.querySelectorAll(
    "img, picture, video, audio, iframe, object, link",
  ))
    element.remove();
  for (const element of template.content.querySelectorAll("[autofocus]"))
    element.removeAttribute("autofocus");
  return template.content;
}

/** Warms the fonts `dialog` draws in, inside `parent` (where the dialog itself is drawn). */
export function warmSettingsFonts(dialog: ReactElement, parent: Element): () => void {
  const copy = unseenHost(parent);
  copy.append(inertCopy(renderToStaticMarkup(dialog)));
  const runs = textByFont(copy);
  copy.remove();
  return warmFonts(runs, parent);
}
