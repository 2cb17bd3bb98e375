/*
 * Holds the two scripts the shell puts into its pages, as JavaScript text. The core script
 * publishes __quilletShell, whose invoke sends each command as a POST to the ipc scheme and whose
 * listen and __dispatch keep and call event handlers. The opener script sends its links through
 * that same object, looked up at click time, so the two may be injected in either order. Only the
 * core script is changed in C++, where the bridge token replaces a placeholder.
 */
#include "platform/gtk/page_scripts.h"

#include <string>

namespace quillett::platform::gtk {

// In the script, invoke turns its argument into a body: buffers, views and Blobs go as copied
// bytes, a FormData throws, and the rest goes as JSON, with null or undefined sent as "{}". A
// caller's own content-type or bridge header is skipped in whatever case it is written. An
// octet-stream reply resolves to an ArrayBuffer, an empty text reply to null and other text to its
// parsed JSON; a failed status throws the parsed error, or the raw text when it is not JSON.
std::string core_page_script(std::string_view bridge_token) {
  // Running twice in one document is harmless to the handlers: the second run sees __quilletShell
  // and returns before making a new map. __dispatch walks a copy of an event's handlers, so one
  // that subscribes or unsubscribes during the round does not change who is called in it, and one
  // that throws is logged while the others still run. The function listen resolves to sends its
  // unlisten once, because a second call finds the id already deleted. The objects given to fetch
  // have no prototype, so nothing a page adds to Object.prototype shows up in them.
  std::string script = R"JS((() => {
  "use strict";
  if (globalThis.__quilletShell) return;
  // Every built-in a request uses is taken here, before any page script runs.
  // Page script may replace globals, prototypes and setters later: none of its
  // code ever holds the request's headers or decides what a body is, so the
  // token stays in this closure and bodies are only bytes this script copied
  // or text it wrote.
  const { apply, getOwnPropertyDescriptor, getPrototypeOf } = Reflect;
  const { create, freeze, keys } = Object;
  const send = globalThis.fetch;
  const encode = encodeURIComponent;
  const { parse, stringify } = JSON;
  const toText = String;
  const Bytes = Uint8Array;
  const NewTypeError = TypeError;
  const NewMap = Map;
  const { get: mapGet, set: mapSet, delete: mapDelete, forEach: mapForEach } = Map.prototype;
  const { startsWith, toLowerCase } = String.prototype;
  const getter = (prototype, name) => getOwnPropertyDescriptor(prototype, name).get;
  const typed = getPrototypeOf(Uint8Array.prototype);
  const typedSet = typed.set;
  const typedBuffer = getter(typed, "buffer");
  const typedOffset = getter(typed, "byteOffset");
  const typedLength = getter(typed, "byteLength");
  const viewBuffer = getter(DataView.prototype, "buffer");
  const viewOffset = getter(DataView.prototype, "byteOffset");
  const viewLength = getter(DataView.prototype, "byteLength");
  const bufferLength = getter(ArrayBuffer.prototype, "byteLength");
  const isView = ArrayBuffer.isView;
  const blobSize = getter(Blob.prototype, "size");
  const blobBytes = Blob.prototype.arrayBuffer;
  const formDataHas = FormData.prototype.has;
  const responseOk = getter(Response.prototype, "ok");
  const responseHeaders = getter(Response.prototype, "headers");
  const responseBytes = Response.prototype.arrayBuffer;
  const responseText = Response.prototype.text;
  const headerOf = Headers.prototype.get;
  const logError = console.error;

  const endpoint = "ipc://localhost/";
  const bridgeHeader = "x-quillett-bridge";
  const handlers = new NewMap();

  // Requests without it are refused before the shell reads their body.
  const token = "__BRIDGE_TOKEN__";

  // Whether `value` is what `method` belongs to (built-ins throw otherwise).
  const hasBrand = (method, value, args = []) => {
    try {
      apply(method, value, args);
      return true;
    } catch {
      return false;
    }
  };

  // A copy of an ArrayBuffer's or a view's bytes that only this script holds;
  // null for anything else.
  const copyBytes = (value) => {
    let source;
    if (hasBrand(bufferLength, value)) {
      source = new Bytes(value);
    } else if (isView(value) && hasBrand(typedLength, value)) {
      const buffer = apply(typedBuffer, value, []);
      source = new Bytes(buffer, apply(typedOffset, value, []), apply(typedLength, value, []));
    } else if (isView(value)) {
      const buffer = apply(viewBuffer, value, []);
      source = new Bytes(buffer, apply(viewOffset, value, []), apply(viewLength, value, []));
    } else {
      return null;
    }
    const copy = new Bytes(apply(typedLength, source, []));
    apply(typedSet, copy, [source]);
    return copy;
  };

  async function invoke(cmd, args, options) {
    const headers = create(null);
    const extra = options && options.headers;
    if (extra) {
      const names = keys(extra);
      for (let i = 0; i < names.length; i++) {
        const name = names[i];
        const lower = apply(toLowerCase, name, []);
        if (lower === bridgeHeader || lower === "content-type") continue;
        headers[name] = toText(extra[name]);
      }
    }
    let body = copyBytes(args);
    if (body === null && hasBrand(formDataHas, args, [""])) {
      throw new NewTypeError("a FormData cannot be sent to the shell");
    }
    if (body === null && hasBrand(blobSize, args)) {
      // Sent as its bytes: the shell never receives blob references.
      body = copyBytes(await apply(blobBytes, args, []));
      if (body === null) throw new NewTypeError("the Blob could not be read");
    }
    if (body === null) {
      body = stringify(args ?? {});
      headers["Content-Type"] = "application/json";
    } else {
      headers["Content-Type"] = "application/octet-stream";
    }
    headers["X-Quillett-Bridge"] = token;
    const init = create(null);
    init.method = "POST";
    init.body = body;
    init.headers = headers;
    const response = await send(endpoint + encode(cmd), init);
    const type = apply(headerOf, apply(responseHeaders, response, []), ["Content-Type"]) || "";
    if (apply(responseOk, response, [])) {
      if (apply(startsWith, type, ["application/octet-stream"])) {
        return apply(responseBytes, response, []);
      }
      const text = await apply(responseText, response, []);
      return text === "" ? null : parse(text);
    }
    const text = await apply(responseText, response, []);
    let error;
    try {
      error = parse(text);
    } catch {
      error = text;
    }
    throw error;
  }

  async function listen(event, handler) {
    const id = await invoke("plugin:event|listen", { event });
    let forEvent = apply(mapGet, handlers, [event]);
    if (!forEvent) {
      forEvent = new NewMap();
      apply(mapSet, handlers, [event, forEvent]);
    }
    apply(mapSet, forEvent, [id, handler]);
    return () => {
      const current = apply(mapGet, handlers, [event]);
      if (!current || !apply(mapDelete, current, [id])) return;
      invoke("plugin:event|unlisten", { event, id }).catch(() => {});
    };
  }

  function __dispatch(event, payload) {
    const forEvent = apply(mapGet, handlers, [event]);
    if (!forEvent) return;
    const now = new NewMap();
    apply(mapForEach, forEvent, [(handler, id) => apply(mapSet, now, [id, handler])]);
    apply(mapForEach, now, [
      (handler) => {
        try {
          handler({ event, payload });
        } catch (error) {
          apply(logError, console, [error]);
        }
      },
    ]);
  }

  Object.defineProperty(globalThis, "__quilletShell", {
    value: freeze({ invoke, listen, __dispatch }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";
  // Must match the text in the script exactly. If the two drift apart, find gives npos and replace
  // throws std::out_of_range. Only the first match is replaced, so the placeholder must not appear
  // earlier in the script, not even in a comment.
  const std::string placeholder = "__BRIDGE_TOKEN__";
  // The token is pasted between double quotes without escaping, which is why it must be letters
  // and digits: a quote, backslash or line break would change or break the script.
  script.replace(script.find(placeholder), placeholder.size(), bridge_token);
  return script;
}

std::string_view opener_link_script() {
  // The view points at a string literal, so it stays valid for the whole run and needs no owner.
  return R"JS((() => {
  "use strict";
  const schemes = new Set(["http:", "https:", "mailto:", "tel:"]);
  document.addEventListener(
    "click",
    (event) => {
      if (event.defaultPrevented || event.button !== 0) return;
      const target = event.target instanceof Element ? event.target : null;
      const link = target && target.closest("a[href]");
      if (!link) return;
      const newWindow = link.target === "_blank" || event.ctrlKey || event.shiftKey;
      if (!newWindow) return;
      let url;
      try {
        url = new URL(link.href, document.baseURI);
      } catch {
        return;
      }
      if (!schemes.has(url.protocol)) return;
      event.preventDefault();
      const shell = globalThis.__quilletShell;
      if (shell) shell.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
    },
    true,
  );
})();
)JS";
}

}  // namespace quillett::platform::gtk
