// The desktop bridge object that the shell's start-up script defines before the page loads.
// It is absent in a plain browser, and callers check each member before use. Every page module
// reaches it through `desktopBridge()` and types it with the records below, so the shell's wire
// shapes are written down once.

export type QuilletWindowMode = "mini" | "full";
export type QuilletUnsubscribe = () => void;

/** Reply of `compressImage`; it never rejects. */
export interface QuilletCompressResult {
  ok: boolean;
  bytes?: Uint8Array;
  reason?: string;
}

/** One entry of `backup_list` / `backup_image_list`. */
export interface QuilletBackupFileInfo {
  name: string;
  size: number;
}

/** Reply of `mirror_read_head` for a mirror file on disk. */
export interface QuilletMirrorHead {
  /** The file's text before its records (`,"records":`); null where no such head is found. */
  head: string | null;
  /** SHA-256 (base64) of the file's bytes from its records on; null without a head. */
  recordsDigest: string | null;
}

/** Reply of `check_update`; `version` and `notes` only with `available`. */
export type QuilletUpdateCheck =
  | { status: "disabled" | "error" | "current" }
  | { status: "available"; version: string; notes: string[] };

/** Reply of `ai_status`, `ai_save` and `ai_clear`; `origin` is empty without a key. */
export interface QuilletAiKeyStatus {
  hasKey: boolean;
  origin: string;
}

/** Argument `settings` of `ai_save`. */
export interface QuilletAiSaveSettings {
  baseUrl: string;
  key?: string | null;
}

/** Argument `payload` of `ai_request`. */
export interface QuilletAiRequestPayload {
  url: string;
  method?: string;
  body?: unknown;
}

/** Reply of `ai_request`: the endpoint's answer as it came. */
export interface QuilletAiProxyReply {
  ok: boolean;
  status: number;
  text: string;
}

/** Payload of `quillet:automation-command`; `command` is validated by the executor. */
export interface QuilletAutomationRequest {
  requestId: string;
  command: unknown;
}

/** Payload of `quillet:download`: how one download of the page ended. */
export interface QuilletDownloadEnd {
  /** The downloaded URL (the page's object URL). */
  url: string;
  ok: boolean;
  /** Where the file went or was to go; "" when no folder was found. */
  folder: string;
  /** The saved file's name, with `ok`. */
  name?: string;
  path?: string;
  error?: string;
}

export interface QuilletDesktop {
  platform?: string;
  copyText?: (text: string) => Promise<unknown>;
  copyImage?: (png: Uint8Array) => Promise<unknown>;
  compressImage?: (bytes: Uint8Array, key: string) => Promise<QuilletCompressResult>;
  backupSave?: (name: string, bytes: Uint8Array) => Promise<void>;
  backupList?: () => Promise<QuilletBackupFileInfo[]>;
  backupRead?: (name: string) => Promise<Uint8Array>;
  backupImageSave?: (name: string, bytes: Uint8Array) => Promise<void>;
  backupImageList?: () => Promise<QuilletBackupFileInfo[]>;
  backupImageRead?: (name: string) => Promise<Uint8Array>;
  backupImagePrune?: (keep: string[]) => Promise<void>;
  /** Replaces the storage mirror; fails with "no-space" when the disk or quota is full. */
  mirrorSave?: (bytes: Uint8Array) => Promise<void>;
  /** The storage mirror's bytes, or null when there is none. */
  mirrorRead?: () => Promise<Uint8Array | null>;
  /** The storage mirror's head and the digest of its records, or null when there is none. */
  mirrorReadHead?: () => Promise<QuilletMirrorHead | null>;
  /** Keeps the mirror file aside under a name of its own (`<name>.aside-N`). */
  mirrorSetAside?: () => Promise<void>;
  /** Removes the mirror files kept aside. */
  mirrorDropAside?: () => Promise<void>;
  /** Bytes still free on the data folder's file system. */
  dataFreeSpace?: () => Promise<number>;
  didCopy?: () => void;
  setCloseBehavior?: (behavior: string) => void;
  setMiniHidePolicy?: (policy: string) => void;
  getLaunchAtLogin?: () => Promise<boolean>;
  setLaunchAtLogin?: (enabled: unknown) => Promise<boolean>;
  openDataFolder?: () => Promise<string>;
  setTheme?: (theme: string) => void;
  getVersion?: () => Promise<string>;
  relaunch?: () => void;
  checkUpdate?: () => Promise<QuilletUpdateCheck>;
  openUpdate?: () => Promise<boolean>;
  aiStatus?: () => Promise<QuilletAiKeyStatus>;
  aiSave?: (settings: QuilletAiSaveSettings) => Promise<QuilletAiKeyStatus>;
  aiClear?: () => Promise<QuilletAiKeyStatus>;
  aiRequest?: (payload: QuilletAiRequestPayload) => Promise<QuilletAiProxyReply>;
  getBuildTime?: () => Promise<string>;
  fetchSiteIcon?: (host: string) => Promise<string>;
  fetchSharedLibrary?: (url: string) => Promise<string>;
  flushDone?: () => void;
  onFlushRequest?: (callback: () => void) => QuilletUnsubscribe;
  onFocusSearch?: (callback: () => void) => QuilletUnsubscribe;
  /** Settles once the listener is in place. */
  onDownloadEnd?: (callback: (end: QuilletDownloadEnd) => void) => Promise<QuilletUnsubscribe>;
  onAutomationCommand?: (
    callback: (request: QuilletAutomationRequest) => void,
  ) => QuilletUnsubscribe;
  respondAutomationCommand?: (requestId: string, response: unknown) => void;
  automationReady?: () => void;
  setWindowMode?: (mode: string) => void;
  onWindowMode?: (callback: (mode: QuilletWindowMode) => void) => QuilletUnsubscribe;
}

declare global {
  var quilletDesktop: QuilletDesktop | undefined;
}

/** The bridge object, or undefined in a plain browser. Read at each call: tests replace it. */
export function desktopBridge(): QuilletDesktop | undefined {
  const bridge: unknown = globalThis.quilletDesktop;
  return typeof bridge === "object" && bridge !== null ? (bridge as QuilletDesktop) : undefined;
}
