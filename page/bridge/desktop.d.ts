// The desktop bridge object that the shell's start-up script defines before the page loads.
// It is absent in a plain browser, and callers check each member before use. Members whose
// request or reply records belong to a feature module (backup listings, update check, AI,
// automation) are added by that module through interface merging of `QuilletDesktop`.

export {};

declare global {
  type QuilletWindowMode = "mini" | "full";
  type QuilletUnsubscribe = () => void;

  interface QuilletCompressResult {
    ok: boolean;
    bytes?: Uint8Array;
    reason?: string;
  }

  interface QuilletDesktop {
    platform?: string;
    copyText?: (text: string) => Promise<unknown>;
    copyImage?: (png: Uint8Array) => Promise<unknown>;
    compressImage?: (bytes: Uint8Array, key: string) => Promise<QuilletCompressResult>;
    backupSave?: (name: string, bytes: Uint8Array) => Promise<void>;
    backupRead?: (name: string) => Promise<Uint8Array>;
    backupImageSave?: (name: string, bytes: Uint8Array) => Promise<void>;
    backupImageRead?: (name: string) => Promise<Uint8Array>;
    backupImagePrune?: (keep: string[]) => Promise<void>;
    didCopy?: () => void;
    setCloseBehavior?: (behavior: string) => void;
    setMiniHidePolicy?: (policy: string) => void;
    getLaunchAtLogin?: () => Promise<boolean>;
    setLaunchAtLogin?: (enabled: unknown) => Promise<boolean>;
    openDataFolder?: () => Promise<string>;
    setTheme?: (theme: string) => void;
    getVersion?: () => Promise<string>;
    relaunch?: () => void;
    openUpdate?: () => Promise<boolean>;
    getBuildTime?: () => Promise<string>;
    fetchSiteIcon?: (host: string) => Promise<string>;
    fetchSharedLibrary?: (url: string) => Promise<string>;
    flushDone?: () => void;
    onFlushRequest?: (callback: () => void) => QuilletUnsubscribe;
    onFocusSearch?: (callback: () => void) => QuilletUnsubscribe;
    automationReady?: () => void;
    setWindowMode?: (mode: string) => void;
    onWindowMode?: (callback: (mode: QuilletWindowMode) => void) => QuilletUnsubscribe;
  }

  var quilletDesktop: QuilletDesktop | undefined;
}
