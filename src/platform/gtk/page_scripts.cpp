#include "platform/gtk/page_scripts.h"

#include <string>

namespace quillett::platform::gtk {

std::string core_page_script(std::string_view bridge_token) {
  std::string script = R"JS((() => {
  "use strict";
  if (globalThis.__quilletShell) return;
  const endpoint = "ipc://localhost/";
  const handlers = new Map();

  // Requests without it are refused before the shell reads their body.
  const token = "__BRIDGE_TOKEN__";

  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);

  async function invoke(cmd, args, options) {
    const headers = {};
    const extra = options && options.headers;
    if (extra) for (const name of Object.keys(extra)) headers[name] = String(extra[name]);
    headers["X-Quillett-Bridge"] = token;
    let body;
    if (typeof FormData !== "undefined" && args instanceof FormData) {
      throw new TypeError("a FormData cannot be sent to the shell");
    }
    if (typeof Blob !== "undefined" && args instanceof Blob) {
      // Sent as its bytes: the shell never receives blob references.
      body = new Uint8Array(await args.arrayBuffer());
      headers["Content-Type"] = "application/octet-stream";
    } else if (isBytes(args)) {
      body = args;
      headers["Content-Type"] = "application/octet-stream";
    } else {
      body = JSON.stringify(args ?? {});
      headers["Content-Type"] = "application/json";
    }
    const response = await fetch(endpoint + encodeURIComponent(cmd), {
      method: "POST",
      body,
      headers,
    });
    const type = response.headers.get("Content-Type") || "";
    if (response.ok) {
      if (type.startsWith("application/octet-stream")) return response.arrayBuffer();
      const text = await response.text();
      return text === "" ? null : JSON.parse(text);
    }
    const text = await response.text();
    let error;
    try {
      error = JSON.parse(text);
    } catch {
      error = text;
    }
    throw error;
  }

  async function listen(event, handler) {
    const id = await invoke("plugin:event|listen", { event });
    let forEvent = handlers.get(event);
    if (!forEvent) {
      forEvent = new Map();
      handlers.set(event, forEvent);
    }
    forEvent.set(id, handler);
    return () => {
      const current = handlers.get(event);
      if (!current || !current.delete(id)) return;
      invoke("plugin:event|unlisten", { event, id }).catch(() => {});
    };
  }

  function __dispatch(event, payload) {
    const forEvent = handlers.get(event);
    if (!forEvent) return;
    for (const handler of [...forEvent.values()]) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(globalThis, "__quilletShell", {
    value: Object.freeze({ invoke, listen, __dispatch }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";
  const std::string placeholder = "__BRIDGE_TOKEN__";
  script.replace(script.find(placeholder), placeholder.size(), bridge_token);
  return script;
}

std::string_view opener_link_script() {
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
