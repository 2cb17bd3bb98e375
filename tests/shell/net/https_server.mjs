// Loopback HTTPS server for the shell's network tests.
// Usage: node https_server.mjs <folder>
// The folder holds server.key and server.crt; the tests write routes.json
// (read on every request, keyed by host + path whatever the method) and read
// requests.log (one JSON line per request: method, host, path, headers and
// the request body in base64).
// Prints the port it listens on (127.0.0.1 only), then serves until killed.
import fs from "node:fs";
import https from "node:https";
import path from "node:path";

const folder = process.argv[2];
const routesFile = path.join(folder, "routes.json");
const logFile = path.join(folder, "requests.log");

function readRoutes() {
  try {
    return JSON.parse(fs.readFileSync(routesFile, "utf8"));
  } catch {
    return {};
  }
}

// body: text; bodyBase64: bytes; padTo with fill (one character) appends
// bytes up to that length.
function bodyOf(route) {
  let body = route.bodyBase64
    ? Buffer.from(route.bodyBase64, "base64")
    : Buffer.from(route.body ?? "", "utf8");
  if (route.padTo && route.padTo > body.length) {
    const pad = Buffer.alloc(route.padTo - body.length, route.fill ?? " ");
    body = route.padAtStart ? Buffer.concat([pad, body]) : Buffer.concat([body, pad]);
  }
  return body;
}

const server = https.createServer(
  {
    key: fs.readFileSync(path.join(folder, "server.key")),
    cert: fs.readFileSync(path.join(folder, "server.crt")),
  },
  (req, res) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => answer(req, res, Buffer.concat(chunks)));
  },
);

function answer(req, res, requestBody) {
  const host = (req.headers.host ?? "").replace(/:\d+$/, "");
  const entry = {
    method: req.method,
    host,
    path: req.url,
    headers: req.headers,
    bodyBase64: requestBody.toString("base64"),
  };
  fs.appendFileSync(logFile, JSON.stringify(entry) + "\n");
  const route = readRoutes()[host + req.url];
  if (!route) {
    res.writeHead(404, { "content-length": "0" });
    res.end();
    return;
  }
  const body = bodyOf(route);
  const headers = { ...(route.headers ?? {}) };
  const status = route.status ?? 200;
  if (route.stall) {
    headers["content-length"] = String(route.contentLength ?? body.length);
    res.writeHead(status, headers);
    res.write(body.subarray(0, Math.floor(body.length / 2)));
    return; // never ends
  }
  if (route.chunked) {
    res.writeHead(status, headers);
    for (let at = 0; at < body.length; at += 4096) res.write(body.subarray(at, at + 4096));
    res.end();
    return;
  }
  headers["content-length"] = String(route.contentLength ?? body.length);
  res.writeHead(status, headers);
  res.end(body);
}
server.keepAliveTimeout = 1000;
server.listen(0, "127.0.0.1", () => {
  process.stdout.write(server.address().port + "\n");
});
