// The endpoint rule the shell applies too, and the two URLs built from a base URL.

const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);
const CHAT_SUFFIX = "/chat/completions";

/** The trimmed text as an absolute URL when it is https, or http on this computer. */
export function parseEndpoint(text: string): URL | undefined {
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return undefined;
  }
  if (url.protocol === "https:") return url;
  if (url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname)) return url;
  return undefined;
}

/** The origin of the endpoint, or empty when it is not one. */
export function endpointOrigin(text: string): string {
  return parseEndpoint(text)?.origin ?? "";
}

export function chatCompletionsUrl(baseUrl: string): string {
  const url = parseEndpoint(baseUrl);
  if (!url) return "";
  url.search = "";
  url.hash = "";
  const path = url.pathname.replace(/\/+$/, "");
  url.pathname = path.endsWith(CHAT_SUFFIX) ? path : path + CHAT_SUFFIX;
  return url.href;
}

export function modelsUrl(baseUrl: string): string {
  const chat = chatCompletionsUrl(baseUrl);
  return chat === "" ? "" : chat.slice(0, -CHAT_SUFFIX.length) + "/models";
}

/** The URL's origin, or empty when it does not parse. */
export function originOfUrl(text: string): string {
  try {
    return new URL(text).origin;
  } catch {
    return "";
  }
}
