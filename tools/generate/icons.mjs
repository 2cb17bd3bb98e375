// The application icon: config's SVG rendered at every configured size, kept as PNG files for
// the install rules and as compressed pixels for the shell's window icon.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { compress } from "./brotli.mjs";
import { fail } from "./fail.mjs";
import { writeIfChanged } from "./output.mjs";
import { decodePng } from "./png.mjs";

function renderIcon(svgPath, size) {
  try {
    return execFileSync("rsvg-convert", ["-w", String(size), "-h", String(size), svgPath], {
      maxBuffer: 64 * 1024 * 1024,
    });
  } catch (error) {
    fail(`rsvg-convert could not render ${svgPath} at ${size} px: ${error.message}`);
  }
}

// Renders every configured size; a missing SVG leaves the program without an
// icon (it starts anyway), a failing renderer stops the build.
export function renderIcons(configDir, app, outDir) {
  if (!app.icon) return [];
  const svgPath = path.join(configDir, app.icon);
  if (!fs.existsSync(svgPath)) {
    console.warn(`generate: ${svgPath} not found; building without an icon`);
    return [];
  }
  const sizes = [...new Set(app.iconSizes ?? [])].sort((a, b) => a - b);
  return sizes.map((size) => {
    if (!Number.isInteger(size) || size < 1 || size > 1024) fail(`bad icon size ${size}`);
    const png = renderIcon(svgPath, size);
    writeIfChanged(path.join(outDir, "icons", `icon-${size}.png`), png);
    let image;
    try {
      image = decodePng(png);
    } catch (error) {
      fail(`icon at ${size} px: ${error.message}`);
    }
    if (image.width !== size || image.height !== size) {
      fail(`icon rendered at ${image.width}x${image.height}, wanted ${size}x${size}`);
    }
    return { size, compressed: compress(image.rgba, false) };
  });
}
