import { createHash } from "node:crypto";
import { createReadStream } from "node:fs";
import { readFile, stat } from "node:fs/promises";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize, sep } from "node:path";

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
  ".wasm": "application/wasm",
};

export interface Mount {
  /** URL prefix, starting and ending with "/". */
  prefix: string;
  root: string;
  /** Sent with HTML documents only, as the shell does. */
  csp?: string;
}

/** A route answered by code instead of files (fake services on the page's own origin). */
export interface Route {
  /** URL prefix, starting and ending with "/". */
  prefix: string;
  handle(req: IncomingMessage, res: ServerResponse, body: string): void;
}

export interface StaticServer {
  origin: string;
  close(): Promise<void>;
}

/** Adds the hashes of the document's inline scripts to script-src, as the shell does. */
export function policyForDocument(csp: string, html: string): string {
  const hashes = [...html.matchAll(/<script\b(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/gi)]
    .map((m) => m[1])
    .filter((text) => text.length > 0)
    .map((text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`);
  if (hashes.length === 0) return csp;
  return csp.replace(
    /script-src ([^;]*)/,
    (_, sources: string) => `script-src ${sources} ${hashes.join(" ")}`,
  );
}

/** Resolves a URL path inside root, or null when it would leave it. */
function resolveInside(root: string, relative: string): string | null {
  const decoded = decodeURIComponent(relative);
  const full = normalize(join(root, decoded));
  return full === root || full.startsWith(root.endsWith(sep) ? root : root + sep) ? full : null;
}

async function fileFor(mount: Mount, pathname: string): Promise<string | null> {
  let full = resolveInside(mount.root, pathname.slice(mount.prefix.length));
  if (!full) return null;
  const info = await stat(full).catch(() => null);
  if (info?.isDirectory()) full = join(full, "index.html");
  else if (!info) return null;
  return (await stat(full).catch(() => null))?.isFile() ? full : null;
}

/** Serves the given folders on 127.0.0.1 at a free port, without caching. */
export async function startStaticServer(
  mounts: Mount[],
  routes: Route[] = [],
): Promise<StaticServer> {
  const ordered = [...mounts].sort((a, b) => b.prefix.length - a.prefix.length);
  const server: Server = createServer(async (req, res) => {
    const pathname = new URL(req.url ?? "/", "http://127.0.0.1").pathname;
    const route = routes.find((r) => pathname.startsWith(r.prefix));
    if (route) {
      const chunks: Buffer[] = [];
      for await (const chunk of req) chunks.push(chunk as Buffer);
      route.handle(req, res, Buffer.concat(chunks).toString("utf8"));
      return;
    }
    const mount = ordered.find((m) => pathname.startsWith(m.prefix));
    const file = mount ? await fileFor(mount, pathname).catch(() => null) : null;
    if (!file && pathname === "/favicon.ico") {
      // Browsers ask for it unprompted; its absence is no page fault.
      res.writeHead(204).end();
      return;
    }
    if (!mount || !file) {
      res.writeHead(404, { "content-type": "text/plain" }).end("not found");
      return;
    }
    const type = CONTENT_TYPES[extname(file)] ?? "application/octet-stream";
    const headers: Record<string, string> = { "content-type": type, "cache-control": "no-store" };
    if (mount.csp && type.startsWith("text/html")) {
      const html = await readFile(file, "utf8");
      headers["content-security-policy"] = policyForDocument(mount.csp, html);
      res.writeHead(200, headers).end(html);
      return;
    }
    res.writeHead(200, headers);
    createReadStream(file).pipe(res);
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
