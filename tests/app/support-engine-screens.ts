/**
 * Screenshots of WebKitGTK's rendering: where they go, a small PNG reader for
 * the few facts the tests check, and the browser tests' page server with
 * WebKitGTK's own MiniBrowser to render the test-only pages (the shipped
 * binary serves only its embedded page).
 */
import { existsSync, readdirSync } from "node:fs";
import { mkdir, writeFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { inflateSync } from "node:zlib";
import type { TestProject } from "vitest/node";

import setupPageServer from "../e2e/global-setup";
import { REPO } from "./harness";

/** Shared with the Chromium screenshots, so both engines' pictures sit side by side. */
export const SCREENSHOT_DIR = resolve(REPO, "build/screenshots");

export async function saveScreenshot(name: string, png: Buffer): Promise<string> {
  await mkdir(SCREENSHOT_DIR, { recursive: true });
  const path = join(SCREENSHOT_DIR, `${name}.png`);
  await writeFile(path, png);
  return path;
}

export interface Picture {
  width: number;
  height: number;
  /** 3 (RGB) or 4 (RGBA) bytes per pixel, rows top to bottom. */
  channels: number;
  pixels: Buffer;
  /** "#rrggbb" of the pixel, alpha ignored. */
  colourAt(x: number, y: number): string;
}

const paeth = (a: number, b: number, c: number) => {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
};

/** Reads an 8-bit, non-interlaced RGB or RGBA PNG (what WebKit's snapshots are). */
export function readPng(png: Buffer): Picture {
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data: Buffer[] = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("latin1", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colourType, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || interlace !== 0 || (colourType !== 2 && colourType !== 6)) {
        throw new Error(`unsupported PNG: depth ${depth}, colour type ${colourType}`);
      }
      channels = colourType === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const corner = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, corner)][filter];
      if (predictor === undefined) throw new Error(`bad PNG filter ${filter}`);
      pixels[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  return {
    width,
    height,
    channels,
    pixels,
    colourAt(x, y) {
      const at = y * stride + x * channels;
      return "#" + [0, 1, 2].map((c) => pixels[at + c].toString(16).padStart(2, "0")).join("");
    },
  };
}

/** The share of the picture's pixels in each colour, largest first. */
export function colourShares(picture: Picture): [string, number][] {
  const counts = new Map<string, number>();
  for (let y = 0; y < picture.height; y++) {
    for (let x = 0; x < picture.width; x++) {
      const colour = picture.colourAt(x, y);
      counts.set(colour, (counts.get(colour) ?? 0) + 1);
    }
  }
  const total = picture.width * picture.height;
  return [...counts].map(([c, n]): [string, number] => [c, n / total]).sort((a, b) => b[1] - a[1]);
}

/** WebKitGTK's small browser, shipped with the library; WebKitWebDriver can drive it. */
export function miniBrowserPath(): string {
  for (const dir of readdirSync("/usr/lib")) {
    const candidate = join("/usr/lib", dir, "webkit2gtk-4.1", "MiniBrowser");
    if (existsSync(candidate)) return candidate;
  }
  throw new Error("no MiniBrowser of WebKitGTK 4.1 under /usr/lib");
}

export interface PageServer {
  /** The app at "/", test pages at "/__pages/<name>/", under the page's policy. */
  origin: string;
  close: () => Promise<void>;
}

/** The browser tests' own server (same pages, same policy), started outside their runner. */
export async function servePages(): Promise<PageServer> {
  const provided = new Map<string, unknown>();
  // The setup only hands values to its runner through provide().
  const project = {
    provide: (key: string, value: unknown) => provided.set(key, value),
  } as unknown as TestProject;
  const close = await setupPageServer(project);
  const origin = provided.get("e2eOrigin");
  if (typeof origin !== "string") throw new Error("the page server reported no origin");
  return { origin, close };
}
