// The content-security policy's script hashes: every inline script of each page document,
// hashed as the web view hashes it, so that exactly these scripts may run.
import { createHash } from "node:crypto";

// Inline <script> elements (no src attribute) of an HTML text, in document
// order, as the raw bytes between the opening and the closing tag. Comments are
// skipped; attribute values may hold ">".
export function inlineScripts(html) {
  const text = html.toString("latin1"); // one char per byte: slices map back exactly
  const lower = text.toLowerCase();
  const scripts = [];
  let at = 0;
  while (at < text.length) {
    const lt = text.indexOf("<", at);
    if (lt < 0) break;
    if (text.startsWith("<!--", lt)) {
      const end = text.indexOf("-->", lt + 4);
      at = end < 0 ? text.length : end + 3;
      continue;
    }
    if (!lower.startsWith("<script", lt) || !/[\s/>]/.test(text[lt + 7] ?? "")) {
      at = lt + 1;
      continue;
    }
    let i = lt + 7;
    let quote = null;
    for (; i < text.length; i++) {
      const c = text[i];
      if (quote) {
        if (c === quote) quote = null;
      } else if (c === '"' || c === "'") {
        quote = c;
      } else if (c === ">") {
        break;
      }
    }
    if (i >= text.length) break;
    const attributes = text.slice(lt + 7, i);
    const bodyStart = i + 1;
    let close = lower.indexOf("</script", bodyStart);
    while (close >= 0 && !/[\s/>]/.test(text[close + 8] ?? ">")) {
      close = lower.indexOf("</script", close + 8);
    }
    const bodyEnd = close < 0 ? text.length : close;
    if (!hasAttribute(attributes, "src")) {
      scripts.push(Buffer.from(text.slice(bodyStart, bodyEnd), "latin1"));
    }
    const closeEnd = close < 0 ? -1 : text.indexOf(">", close);
    at = closeEnd < 0 ? text.length : closeEnd + 1;
  }
  return scripts;
}

function hasAttribute(attributes, wanted) {
  const pattern = /([^\s"'>/=]+)(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'=<>`]+))?/g;
  for (const match of attributes.matchAll(pattern)) {
    if (match[1].toLowerCase() === wanted) return true;
  }
  return false;
}

export function scriptHash(bytes) {
  return `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`;
}

export function documentHashes(assets) {
  return assets
    .filter((asset) => /\.html?$/i.test(asset.key))
    .map((asset) => ({ key: asset.key, hashes: inlineScripts(asset.plain).map(scriptHash) }));
}
