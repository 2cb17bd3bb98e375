// A fake OpenAI-style endpoint under /__ai/ on the page server's own origin,
// for the page's browser path. It answers only the key "sk-e2e" and keeps the
// requests it saw for GET /__ai/seen.
import type { Route } from "./static-server";

export const FAKE_AI_PREFIX = "/__ai/";
export const FAKE_AI_KEY = "sk-e2e";

interface Seen {
  method: string;
  path: string;
  authorization: string;
  body: string;
}

const seen: Seen[] = [];

function json(res: Parameters<Route["handle"]>[1], status: number, value: unknown): void {
  res.writeHead(status, { "content-type": "application/json" }).end(JSON.stringify(value));
}

export const fakeAiRoute: Route = {
  prefix: FAKE_AI_PREFIX,
  handle(req, res, body) {
    const path = new URL(req.url ?? "/", "http://127.0.0.1").pathname.slice(
      FAKE_AI_PREFIX.length - 1,
    );
    if (path === "/seen") {
      json(res, 200, seen.splice(0));
      return;
    }
    seen.push({
      method: req.method ?? "",
      path,
      authorization: req.headers.authorization ?? "",
      body,
    });
    if (req.headers.authorization !== `Bearer ${FAKE_AI_KEY}`) {
      json(res, 401, { error: { message: "Incorrect API key provided" } });
    } else if (path === "/v1/models") {
      json(res, 200, { data: [{ id: "fake-large" }, { id: "models/fake-small" }] });
    } else if (path === "/v1/chat/completions") {
      const request = JSON.parse(body) as { messages: { content: string }[] };
      json(res, 200, {
        choices: [{ message: { content: `“${request.messages[1]!.content} ✓”` } }],
      });
    } else {
      json(res, 404, {});
    }
  },
};
