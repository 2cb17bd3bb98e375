// One stand-in for the shell's desktop bridge, installed before any page script. The members a
// test names are the only ones the page finds, as a plain browser finds none. The page-side
// globals let a test read and steer it: `__calls` (the commands, in order), `__present` (with
// the `watch` option: whether its selector matched at each call), `__stub` (what the
// members answer next), `__fire` (a shell event to the subscribed listeners), `__answerLaunch`,
// `__release` (settles a held library fetch). The library's and the update's answers live in
// session storage, so they outlive a reload; `setStubAnswers` changes them.
import type {
  QuilletAutomationRequest,
  QuilletDesktop,
  QuilletUpdateCheck,
  QuilletWindowMode,
} from "../../page/bridge/desktop";
import type { Page } from "playwright-core";
import { preferenceTable } from "../../page/settings/preferenceTable";

export type DesktopMember = Exclude<keyof QuilletDesktop, "platform">;
export type StubCall = [string, ...unknown[]];

/** What the app's window frame calls and listens to, whatever a test looks at. */
export const FRAME_MEMBERS = [
  ...preferenceTable.flatMap((row) => ("push" in row ? [row.push] : [])),
  "setWindowMode",
  "onFocusSearch",
  "onWindowMode",
  "onFlushRequest",
] as const satisfies readonly DesktopMember[];

/** What the network members answer, kept across reloads. */
export interface StubAnswers {
  /** fetchSharedLibrary: the text, or a rejection with this message, or held until `__release`. */
  library?: { text?: string; error?: string; hold?: boolean };
  /** checkUpdate's answer; "current" when unset. */
  update?: QuilletUpdateCheck;
}

const ANSWERS_KEY = "desktop-stub-answers";

export interface DesktopStubOptions {
  members: readonly DesktopMember[];
  /** The answers of a tab's first load; later loads keep what the tab holds. */
  answers?: StubAnswers;
  platform?: string;
  copyFails?: boolean;
  buildTime?: string;
  /** getLaunchAtLogin settles only once the test calls `__answerLaunch`. */
  holdLaunchAnswer?: boolean;
  /** A selector: `__present` holds, call by call, whether it matched when the call came. */
  watch?: string;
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
  __present: boolean[];
  __stub: DesktopStubState;
  __fire(event: string, payload?: unknown): void;
  __answerLaunch(): void;
  __release(): void;
}

// Runs in the page, so it may use nothing from this module but types and what the script passes.
function installDesktopStub(options: DesktopStubOptions & { answersKey: string }) {
  type Listener = (payload?: unknown) => void;
  const calls: StubCall[] = [];
  const present: boolean[] = [];
  const note = (...call: StubCall) => {
    calls.push(call);
    present.push(options.watch !== undefined && document.querySelector(options.watch) !== null);
  };
  const listeners: Record<string, Listener[]> = {};
  const state: DesktopStubState = {
    copyFails: options.copyFails === true,
    copiedTexts: [],
    copiedImages: [],
    launchAtLogin: false,
    setFails: false,
    folderFails: false,
  };
  if (options.answers !== undefined && sessionStorage.getItem(options.answersKey) === null) {
    sessionStorage.setItem(options.answersKey, JSON.stringify(options.answers));
  }
  const answers = (): StubAnswers =>
    JSON.parse(sessionStorage.getItem(options.answersKey) ?? "{}") as StubAnswers;
  let release: () => void = () => {};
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
      note(name, ...args);
    };
  const refused = () => Promise.reject(new Error("clipboard busy"));
  const bridge = {
    copyText: (text: string) => {
      note("copyText", text);
      if (state.copyFails) return refused();
      state.copiedTexts.push(text);
      return Promise.resolve();
    },
    copyImage: (png: Uint8Array) => {
      note("copyImage");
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
      note("getLaunchAtLogin");
      return options.holdLaunchAnswer ? launchAnswer : Promise.resolve(state.launchAtLogin);
    },
    setLaunchAtLogin: (enabled: unknown) => {
      note("setLaunchAtLogin", enabled);
      if (state.setFails) return Promise.reject(new Error("no autostart"));
      state.launchAtLogin = enabled === true;
      return Promise.resolve(state.launchAtLogin);
    },
    openDataFolder: () => {
      note("openDataFolder");
      return state.folderFails ? Promise.reject(new Error("no opener")) : Promise.resolve("");
    },
    fetchSiteIcon: (host: string) => {
      note("fetchSiteIcon", host);
      return Promise.resolve("");
    },
    fetchSharedLibrary: (url: string) => {
      note("fetchSharedLibrary", url);
      const answer = answers().library ?? {};
      if (answer.error !== undefined) return Promise.reject(new Error(answer.error));
      if (answer.hold)
        return new Promise<string>((done) => (release = () => done(answer.text ?? "")));
      return Promise.resolve(answer.text ?? "");
    },
    checkUpdate: () => {
      note("checkUpdate");
      return Promise.resolve(answers().update ?? { status: "current" });
    },
    openUpdate: () => {
      note("openUpdate");
      return Promise.resolve(true);
    },
    onAutomationCommand: (callback: (request: QuilletAutomationRequest) => void) => {
      note("onAutomationCommand");
      return subscribe<QuilletAutomationRequest>("automation-command")(callback);
    },
    automationReady: record("automationReady"),
    respondAutomationCommand: record("respondAutomationCommand"),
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
    __present: present,
    __stub: state,
    __fire: (event, payload) => (listeners[event] ?? []).forEach((listener) => listener(payload)),
    __answerLaunch: () => answerLaunch(),
    __release: () => release(),
  };
  Object.assign(window, globals, { quilletDesktop: offered });
}

/** The init script installing the stub with these options. */
export function desktopStubScript(options: DesktopStubOptions): { content: string } {
  const passed = { ...options, answersKey: ANSWERS_KEY };
  return { content: `(${installDesktopStub.toString()})(${JSON.stringify(passed)});` };
}

/** Changes what the network members answer from now on, this load and the next. */
export async function setStubAnswers(page: Page, answers: StubAnswers): Promise<void> {
  await page.evaluate(([key, value]) => sessionStorage.setItem(key, value), [
    ANSWERS_KEY,
    JSON.stringify(answers),
  ] as const);
}
