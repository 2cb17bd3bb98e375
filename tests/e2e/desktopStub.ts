// One stand-in for the shell's desktop bridge, installed before any page script. The members a
// test names are the only ones the page finds, as a plain browser finds none. The page-side
// globals let a test read and steer it: `__calls` (the commands, in order), `__stub` (what the
// members answer next), `__fire` (a shell event to the subscribed listeners), `__answerLaunch`.
import type { QuilletDesktop, QuilletWindowMode } from "../../page/bridge/desktop";

export type DesktopMember = Exclude<keyof QuilletDesktop, "platform">;
export type StubCall = [string, ...unknown[]];

/** What the app's window frame calls and listens to, whatever a test looks at. */
export const FRAME_MEMBERS = [
  "setTheme",
  "setCloseBehavior",
  "setMiniHidePolicy",
  "setWindowMode",
  "onFocusSearch",
  "onWindowMode",
  "onFlushRequest",
] as const satisfies readonly DesktopMember[];

export interface DesktopStubOptions {
  members: readonly DesktopMember[];
  platform?: string;
  copyFails?: boolean;
  buildTime?: string;
  /** getLaunchAtLogin settles only once the test calls `__answerLaunch`. */
  holdLaunchAnswer?: boolean;
}

export interface DesktopStubState {
  copyFails: boolean;
  /** copyText's texts and copyImage's bytes, in order. */
  copiedTexts: string[];
  copiedImages: number[][];
  launchAtLogin: boolean;
  setFails: boolean;
  folderFails: boolean;
}

/** The page's window with the stub's globals, for `page.evaluate` callbacks. */
export interface StubbedWindow {
  __calls: StubCall[];
  __stub: DesktopStubState;
  __fire(event: string, payload?: unknown): void;
  __answerLaunch(): void;
}

// Runs in the page, so it may use nothing from this module but types.
function installDesktopStub(options: DesktopStubOptions) {
  type Listener = (payload?: unknown) => void;
  const calls: StubCall[] = [];
  const listeners: Record<string, Listener[]> = {};
  const state: DesktopStubState = {
    copyFails: options.copyFails === true,
    copiedTexts: [],
    copiedImages: [],
    launchAtLogin: false,
    setFails: false,
    folderFails: false,
  };
  let answerLaunch: () => void = () => {};
  const launchAnswer = new Promise<boolean>(
    (done) => (answerLaunch = () => done(state.launchAtLogin)),
  );
  // `__fire` hands the test's payload to listeners that take the event's own type.
  const subscribe =
    <T = void>(event: string) =>
    (callback: (payload: T) => void) => {
      const listener = callback as Listener;
      (listeners[event] ??= []).push(listener);
      return () => {
        listeners[event] = (listeners[event] ?? []).filter((entry) => entry !== listener);
      };
    };
  const record =
    (name: string) =>
    (...args: unknown[]) => {
      calls.push([name, ...args]);
    };
  const refused = () => Promise.reject(new Error("clipboard busy"));
  const bridge = {
    copyText: (text: string) => {
      calls.push(["copyText", text]);
      if (state.copyFails) return refused();
      state.copiedTexts.push(text);
      return Promise.resolve();
    },
    copyImage: (png: Uint8Array) => {
      calls.push(["copyImage"]);
      if (state.copyFails) return refused();
      state.copiedImages.push(Array.from(png));
      return Promise.resolve();
    },
    didCopy: record("didCopy"),
    setTheme: record("setTheme"),
    setCloseBehavior: record("setCloseBehavior"),
    setMiniHidePolicy: record("setMiniHidePolicy"),
    setWindowMode: record("setWindowMode"),
    flushDone: record("flushDone"),
    getVersion: () => Promise.resolve("1.67.0"),
    getBuildTime: () => Promise.resolve(options.buildTime ?? ""),
    getLaunchAtLogin: () => {
      calls.push(["getLaunchAtLogin"]);
      return options.holdLaunchAnswer ? launchAnswer : Promise.resolve(state.launchAtLogin);
    },
    setLaunchAtLogin: (enabled: unknown) => {
      calls.push(["setLaunchAtLogin", enabled]);
      if (state.setFails) return Promise.reject(new Error("no autostart"));
      state.launchAtLogin = enabled === true;
      return Promise.resolve(state.launchAtLogin);
    },
    openDataFolder: () => {
      calls.push(["openDataFolder"]);
      return state.folderFails ? Promise.reject(new Error("no opener")) : Promise.resolve("");
    },
    fetchSiteIcon: (host: string) => {
      calls.push(["fetchSiteIcon", host]);
      return Promise.resolve("");
    },
    onFocusSearch: subscribe("focus-search"),
    onWindowMode: subscribe<QuilletWindowMode>("window-mode"),
    onFlushRequest: subscribe("flush"),
  } satisfies QuilletDesktop;
  const offered: QuilletDesktop = {};
  if (options.platform !== undefined) offered.platform = options.platform;
  for (const member of options.members) {
    if (!(member in bridge)) throw new Error(`the desktop stub has no ${member}`);
    Object.assign(offered, { [member]: bridge[member as keyof typeof bridge] });
  }
  const globals: StubbedWindow = {
    __calls: calls,
    __stub: state,
    __fire: (event, payload) => (listeners[event] ?? []).forEach((listener) => listener(payload)),
    __answerLaunch: () => answerLaunch(),
  };
  Object.assign(window, globals, { quilletDesktop: offered });
}

/** The init script installing the stub with these options. */
export function desktopStubScript(options: DesktopStubOptions): { content: string } {
  return { content: `(${installDesktopStub.toString()})(${JSON.stringify(options)});` };
}
