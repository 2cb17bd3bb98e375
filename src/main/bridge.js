// Defines the page's desktop bridge object on top of the shell's page API
// object, and gives the document its desktop behaviours (idle marker, title-bar
// dragging, quiet browser chrome, root classes, first-paint report).
(() => {
  "use strict";
  const platform = "__PLATFORM__";
  const shell = globalThis.__quilletShell;
  const noop = () => {};

  const toError = (value) => (value instanceof Error ? value : new Error(String(value)));

  const invoke = (name, args, options) =>
    shell.invoke(name, args, options).then(
      (reply) => reply,
      (reason) => {
        throw toError(reason);
      },
    );

  // The caller does not wait for the reply; an error is still logged, so that a refused call
  // (a misspelt argument, a missing window) leaves a trace.
  const fireAndForget = (name, args) => {
    invoke(name, args).catch((error) => console.error(`${name}: ${error.message}`));
  };

  const bytesOf = (reply) => new Uint8Array(reply);

  // Automation registrations still on their way to the shell; an event sent
  // before one arrives is not delivered to it.
  const automationEvent = "quillet:automation-command";
  const pendingAutomationListens = new Set();

  const subscribe = (event, deliver, afterListen) => {
    let stopped = false;
    let unlisten = null;
    const listening = shell
      .listen(event, (e) => {
        if (!stopped) deliver(e.payload);
      })
      .then((fn) => {
        if (stopped) fn();
        else unlisten = fn;
      }, noop);
    if (event === automationEvent) {
      pendingAutomationListens.add(listening);
      listening.then(() => pendingAutomationListens.delete(listening));
    }
    if (afterListen) afterListen(() => stopped);
    return () => {
      stopped = true;
      if (unlisten) {
        const fn = unlisten;
        unlisten = null;
        fn();
      }
    };
  };

  const windowModeOf = (value) => (value === "mini" ? "mini" : "full");

  const quilletDesktop = {
    platform,
    copyText: (text) => shell.invoke("plugin:clipboard|write_text", { text }),
    copyImage: (png) => shell.invoke("plugin:clipboard|write_image", png),
    compressImage: (bytes, key) =>
      invoke("compress_image", bytes, { headers: { "x-tinify-key": key } }).then(
        (reply) => ({ ok: true, bytes: new Uint8Array(reply) }),
        (error) => ({
          ok: false,
          reason: error && error.message !== undefined ? error.message : String(error),
        }),
      ),
    backupSave: (name, bytes) =>
      invoke("backup_save", bytes, { headers: { "x-backup-name": name } }).then(noop),
    backupList: () => invoke("backup_list"),
    backupRead: (name) => invoke("backup_read", { name }).then(bytesOf),
    backupImageSave: (name, bytes) =>
      invoke("backup_image_save", bytes, { headers: { "x-backup-name": name } }).then(noop),
    backupImageList: () => invoke("backup_image_list"),
    backupImageRead: (name) => invoke("backup_image_read", { name }).then(bytesOf),
    backupImagePrune: (keep) => invoke("backup_image_prune", { keep }).then(noop),
    mirrorSave: (bytes) => invoke("mirror_save", bytes).then(noop),
    mirrorRead: () =>
      invoke("mirror_read").then((reply) => (reply === null ? null : bytesOf(reply))),
    mirrorReadHead: () => invoke("mirror_read_head"),
    mirrorSetAside: () => invoke("mirror_set_aside").then(noop),
    mirrorDropAside: () => invoke("mirror_drop_aside").then(noop),
    dataFreeSpace: () => invoke("data_free_space").then((reply) => reply.bytes),
    didCopy: () => fireAndForget("did_copy"),
    setCloseBehavior: (behavior) => fireAndForget("set_close_behavior", { behavior }),
    setMiniHidePolicy: (policy) => fireAndForget("set_mini_hide_policy", { policy }),
    getLaunchAtLogin: () => invoke("get_launch_at_login"),
    setLaunchAtLogin: (enabled) => invoke("set_launch_at_login", { enabled: Boolean(enabled) }),
    openDataFolder: () => invoke("open_data_folder"),
    setTheme: (theme) => fireAndForget("set_theme", { theme }),
    getVersion: () => shell.invoke("plugin:app|version"),
    relaunch: () => fireAndForget("relaunch"),
    checkUpdate: () => invoke("check_update"),
    openUpdate: () => invoke("open_update"),
    aiStatus: () => invoke("ai_status"),
    aiSave: (settings) => invoke("ai_save", { settings }),
    aiClear: () => invoke("ai_clear"),
    aiRequest: (payload) => invoke("ai_request", { payload }),
    getBuildTime: () => invoke("get_build_time"),
    fetchSiteIcon: (host) => invoke("fetch_site_icon", { host }),
    fetchSharedLibrary: (url) => invoke("fetch_shared_library", { url }),
    flushDone: () => fireAndForget("flush_done"),
    onFlushRequest: (callback) => subscribe("quillet:flush", () => callback()),
    onFocusSearch: (callback) => subscribe("quillet:focus-search", () => callback()),
    onDownloadEnd: (callback) => shell.listen("quillet:download", (e) => callback(e.payload)),
    onAutomationCommand: (callback) => subscribe(automationEvent, (payload) => callback(payload)),
    respondAutomationCommand: (requestId, response) =>
      fireAndForget("automation_response", { requestId, response }),
    // Readiness lets a source send at once, so it waits for the listener to be in place.
    automationReady: () => {
      Promise.all([...pendingAutomationListens]).then(() => fireAndForget("automation_ready"));
    },
    setWindowMode: (mode) => fireAndForget("set_window_mode", { mode: windowModeOf(mode) }),
    onWindowMode: (callback) =>
      subscribe(
        "quillet:window-mode",
        (payload) => callback(windowModeOf(payload)),
        (isStopped) => {
          invoke("get_window_mode").then((mode) => {
            if (!isStopped()) callback(windowModeOf(mode));
          }, noop);
        },
      ),
  };

  const browserKeys = ["f5", "f7", "f12"];
  const browserCtrlKeys = ["r", "p", "s", "u", "g", "j"];

  const blocksBrowserKey = (event) => {
    const key = String(event.key || "").toLowerCase();
    if (browserKeys.includes(key)) return true;
    if (event.ctrlKey && event.shiftKey && ["i", "j", "c", "r"].includes(key)) return true;
    return (
      (event.ctrlKey || event.metaKey) &&
      !event.shiftKey &&
      !event.altKey &&
      browserCtrlKeys.includes(key)
    );
  };

  const insideOf = (target, selector) =>
    target instanceof Element ? target.closest(selector) !== null : false;

  const watchIdle = () => {
    const idleDelay = 30000;
    const root = document.documentElement;
    let timer = 0;
    const cancel = () => {
      if (timer) clearTimeout(timer);
      timer = 0;
    };
    const rest = () => {
      cancel();
      root.classList.add("quillet-idle");
    };
    const wake = () => {
      cancel();
      if (document.hidden || !document.hasFocus()) {
        rest();
        return;
      }
      root.classList.remove("quillet-idle");
      timer = setTimeout(rest, idleDelay);
    };
    window.addEventListener("focus", wake);
    window.addEventListener("blur", rest);
    document.addEventListener("visibilitychange", wake);
    for (const type of ["pointerdown", "pointermove", "keydown", "wheel", "input"]) {
      window.addEventListener(type, wake, { capture: true, passive: true });
    }
    wake();
  };

  const dragExcluded =
    "button, input, select, textarea, label, a, [role='button'], .drag-handle, .folder-drag-handle";

  const watchTitleDrag = () => {
    document.addEventListener("mousedown", (event) => {
      if (event.button !== 0) return;
      if (!insideOf(event.target, ".drag-region")) return;
      if (insideOf(event.target, dragExcluded)) return;
      event.preventDefault();
      if (event.detail === 2) return;
      shell.invoke("plugin:window|start_dragging").catch(noop);
    });
  };

  const quietBrowserChrome = () => {
    document.addEventListener(
      "contextmenu",
      (event) => {
        if (!insideOf(event.target, "input, textarea, [contenteditable='true']")) {
          event.preventDefault();
        }
      },
      true,
    );
    document.addEventListener(
      "keydown",
      (event) => {
        if (blocksBrowserKey(event)) event.preventDefault();
      },
      true,
    );
  };

  globalThis.quilletDesktop = quilletDesktop;

  document.addEventListener(
    "DOMContentLoaded",
    () => {
      document.documentElement.classList.add("desktop-app", "platform-" + platform);
      watchIdle();
      watchTitleDrag();
      quietBrowserChrome();
    },
    { once: true },
  );

  // A window that was never mapped runs no animation frames, so the two-frame
  // wait would never end while the window is still hidden: report at once then.
  const reportReady = () => fireAndForget("page_ready");
  window.addEventListener(
    "load",
    () => {
      if (document.hidden) {
        reportReady();
        return;
      }
      requestAnimationFrame(() => requestAnimationFrame(reportReady));
    },
    { once: true },
  );
})();
