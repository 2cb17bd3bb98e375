// The page's one owner of the decrypted vault: the current document, the task
// chain every change and write passes through, and the save pipeline around it.
import { desktopBridge, type QuilletDesktop } from "../bridge/desktop";
import { waitForStoreWrites } from "../storage/keyQueue";
import { parseEnvelope } from "../crypto/envelope";
import { sealVaultText } from "./vaultEnvelope";
import { buildVault } from "./document";
import type { DebouncedWriter } from "./debouncedWriter";
import {
  createFirstVault,
  openVaultAtStart,
  type DailyDeviceKey,
  type HasDailyBackups,
  type OpenedVault,
} from "./loadVault";
import {
  attachPipeline,
  createPipelineWriter,
  defaultPageLifecycle,
  type PageLifecycle,
  type ToastSink,
} from "./pipeline";
import {
  restoreView,
  takeRefreshContext,
  type ParsedRefreshContext,
  type RestoredView,
} from "./refreshContext";
import { runRefresh, type RefreshOutcome, type RefreshRequest } from "./refreshVault";
import { saveMessages, saveToastMs } from "./saveMessages";
import { isStorageNearlyFull } from "./storageBudget";
import { KEY_DEVICE_KEY, KEY_VAULT } from "../storage/storageKeys";
import { setItemMirrored } from "../storage/mirroredWrite";
import type { ReconcileOutcome } from "./mirrorReconcile";
import { reconcileWithMirror, storageMirror } from "./storageMirror";
import { expiredTrashIds, withoutTrashed } from "./trashPurge";
import type { VaultData } from "./types";
import { assertWritesOpen, waitForTrackedOperations } from "../storage/writeGate";

export type VaultStatus = "loading" | "loaded" | "failed";

export type LoadResult =
  | {
      ok: true;
      data: VaultData;
      deviceKey: string;
      /** The view a reload left behind, checked against the loaded folders. */
      restored?: RestoredView;
      /** The gallery was shown before the reload. */
      imageView: boolean;
      /**
       * Local storage differed from the mirror in the user's data: the mirror's copy of that
       * time (ms) came back; `lost`: local storage's vault or key was missing or damaged.
       */
      recovered?: { savedAt: number; lost: boolean };
    }
  | { ok: false; error: string };

export type VaultChange = (data: VaultData) => VaultData;
export type VaultTask<T> = () => T | Promise<T>;

export interface VaultStoreOptions {
  /** Defaults to the page's local storage, looked up when first needed. */
  storage?: Storage;
  toast?: ToastSink;
  bridge?: () => QuilletDesktop | undefined;
  lifecycle?: PageLifecycle;
  /** Tells lost data from a first run when local storage holds no vault. */
  hasDailyBackups?: HasDailyBackups;
  /** Opens a stored vault whose key record lost its wrapping key. */
  dailyDeviceKey?: DailyDeviceKey;
  /**
   * Asked at start when local storage holds no whole vault after the check against the mirror:
   * puts back what a restore cut off while it replaced the records had copied aside first.
   */
  putBackCutOffRestore?: (storage: Storage) => Promise<unknown>;
}

export interface VaultStore {
  status(): VaultStatus;
  /** Empty unless the load failed. */
  startupError(): string;
  /** Empty until the load has finished. */
  deviceKey(): string;
  currentVault(): VaultData;
  applyVault(data: VaultData): void;
  /** Called after every `applyVault`; returns the unsubscribe. */
  subscribe(listener: (data: VaultData) => void): () => void;
  setToastSink(toast: ToastSink): void;
  /**
   * The start's check of local storage against the shell's mirror, and the put-back of a
   * restore cut off while it replaced the records, run once; settles (never fails) before
   * anything stateful of the page may be read.
   */
  checkStorageAtStart(): Promise<void>;
  /** Runs once per store; later calls return the same outcome. */
  loadVaultOnStart(): Promise<LoadResult>;
  /** The user's explicit choice on the lost-data screen: store a new empty vault. */
  startEmptyVault(): Promise<void>;
  enqueueVaultTask<T>(task: VaultTask<T>): Promise<T>;
  writeVault(data: VaultData): Promise<void>;
  /** Only from inside a vault task. Resolves with the normalised document written. */
  saveVaultNow(data: VaultData): Promise<VaultData>;
  commitVault(change: VaultChange): Promise<VaultData>;
  commitVaultLater(change: VaultChange): Promise<VaultData>;
  flushPendingWrites(): Promise<void>;
  /** Starts the debounced writer and its triggers; returns the stop. */
  startPipeline(): () => void;
  /** Whether the debounced writer holds an unwritten change or a write in flight. */
  hasPendingWrites(): boolean;
  refreshVault(request: RefreshRequest): Promise<RefreshOutcome>;
  isRefreshing(): boolean;
  /** Removes expired trashed items; resolves with how many were purged. Never fails. */
  purgeExpiredTrash(retentionDays: number, now?: number): Promise<number>;
}

function ignore(): void {}

const VAULT_OPEN_MARK = "quillet:vault-open";

// Where the salt sits in the text this store writes.
const SALT_PREFIX = '{"version":1,"salt":"';
const SALT_TEXT = /^[A-Za-z0-9+/=]+$/;

/**
 * The salt of the stored vault envelope, kept so the cached key derivation stays
 * valid. Read from the front of the text when it is there: parsing the whole
 * envelope on every save costs as much as the save's own JSON.
 */
function storedVaultSalt(storage: Storage): string | undefined {
  const stored = storage.getItem(KEY_VAULT);
  if (!stored) return undefined;
  if (stored.startsWith(SALT_PREFIX)) {
    const end = stored.indexOf('"', SALT_PREFIX.length);
    const salt = stored.slice(SALT_PREFIX.length, end);
    if (end > 0 && SALT_TEXT.test(salt)) return salt;
  }
  try {
    return parseEnvelope(stored).salt || undefined;
  } catch {
    return undefined;
  }
}

export function createVaultStore(options: VaultStoreOptions = {}): VaultStore {
  const storageOf = (): Storage => options.storage ?? globalThis.localStorage;
  const bridgeOf = options.bridge ?? desktopBridge;
  let toast: ToastSink = options.toast ?? ignore;
  const toastNow = () => toast;

  let status: VaultStatus = "loading";
  let startupError = "";
  let deviceKey = "";
  let data: VaultData = buildVault([], undefined, 1);
  const listeners = new Set<(data: VaultData) => void>();
  let chain: Promise<void> = Promise.resolve();
  let writer: DebouncedWriter | undefined;
  // A deferred change made while no pipeline runs; the next pipeline writes it.
  let dirtyWithoutWriter = false;
  let nearlyFullShown = false;
  let refreshing = false;
  let loading: Promise<LoadResult> | undefined;

  const currentVault = () => data;

  const applyVault = (next: VaultData) => {
    data = next;
    for (const listener of [...listeners]) listener(next);
  };

  const normalise = (next: VaultData): VaultData =>
    buildVault(
      next.items,
      next.folders,
      next.nextSnippetNumber,
      next.folderColors,
      next.sharedSeen ?? data.sharedSeen,
    );

  const enqueueVaultTask = <T>(task: VaultTask<T>): Promise<T> => {
    const run = chain.then(task);
    chain = run.then(ignore, ignore);
    return run;
  };

  const waitForChain = async () => {
    let seen: Promise<void>;
    do {
      seen = chain;
      await seen;
    } while (seen !== chain);
  };

  const writeVault = async (next: VaultData) => {
    if (!deviceKey) throw new Error("The vault is not open");
    const storage = storageOf();
    const text = await sealVaultText(next, deviceKey, storedVaultSalt(storage));
    assertWritesOpen();
    // Confirmed only once the shell's mirror holds it on disk.
    await setItemMirrored(storage, KEY_VAULT, text, bridgeOf());
    if (!nearlyFullShown && isStorageNearlyFull(storage)) {
      nearlyFullShown = true;
      // After the current step, so the caller's write completes first.
      setTimeout(() => {
        toast(saveMessages.storageNearlyFull, "error", saveToastMs.storageNearlyFull);
      }, 0);
    }
  };

  const saveVaultNow = async (next: VaultData) => {
    const normalised = normalise(next);
    await writeVault(normalised);
    applyVault(normalised);
    // The write just made holds every deferred change.
    writer?.cancel();
    dirtyWithoutWriter = false;
    return normalised;
  };

  const commitVault = (change: VaultChange) =>
    enqueueVaultTask(() => saveVaultNow(change(currentVault())));

  const commitVaultLater = (change: VaultChange) =>
    enqueueVaultTask(() => {
      const next = normalise(change(currentVault()));
      applyVault(next);
      if (writer) writer.markDirty();
      else dirtyWithoutWriter = true;
      return next;
    });

  const flushPendingWrites = async () => {
    try {
      await waitForChain();
      await writer?.flush();
      await waitForChain();
      await waitForStoreWrites();
      await waitForTrackedOperations();
      // Settings and other records written directly since the last save.
      await storageMirror(storageOf(), bridgeOf())?.flush();
    } catch {
      // Failures are the writers' to report; the flush only waits.
    }
  };

  let stopRunning: (() => void) | undefined;

  const startPipeline = () => {
    if (status !== "loaded" || !deviceKey) return ignore;
    // One pipeline at a time: a second start replaces the first.
    stopRunning?.();
    const own = createPipelineWriter(
      () => enqueueVaultTask(() => writeVault(currentVault())),
      toastNow,
    );
    writer = own;
    if (dirtyWithoutWriter) {
      dirtyWithoutWriter = false;
      own.markDirty();
    }
    const detach = attachPipeline({
      writer: own,
      flushPendingWrites,
      bridge: bridgeOf(),
      lifecycle: options.lifecycle ?? defaultPageLifecycle(),
      alsoPending: () => storageMirror(storageOf(), bridgeOf())?.owed() ?? false,
    });
    let stopped = false;
    const stop = () => {
      if (stopped) return;
      stopped = true;
      if (stopRunning === stop) stopRunning = undefined;
      detach();
      if (writer === own) writer = undefined;
      void own.flush();
    };
    stopRunning = stop;
    return stop;
  };

  // The start's check against the mirror, then the put-back of a restore cut off while it
  // replaced the records: both before anything reads a stored record.
  let startChecked: Promise<ReconcileOutcome> | undefined;
  const checkAtStart = () =>
    (startChecked ??= (async () => {
      const storage = storageOf();
      const reconciled = await reconcileWithMirror(storage, bridgeOf());
      if (!storage.getItem(KEY_VAULT) || !storage.getItem(KEY_DEVICE_KEY)) {
        await options.putBackCutOffRestore?.(storage);
      }
      return reconciled;
    })());

  const load = async (): Promise<LoadResult> => {
    let context: ParsedRefreshContext;
    let opened: OpenedVault;
    let recovered: { savedAt: number; lost: boolean } | undefined;
    try {
      const storage = storageOf();
      context = takeRefreshContext(storage);
      const reconciled = await checkAtStart();
      if (reconciled.action === "restored" && reconciled.content) {
        recovered = { savedAt: reconciled.savedAt, lost: reconciled.lost };
      }
      // A named span, so the start-up cost can be read off a running window (the check's is
      // named where it runs: it has settled before the hub asks for the vault).
      performance.mark(VAULT_OPEN_MARK);
      opened = await openVaultAtStart(
        storage,
        bridgeOf(),
        options.hasDailyBackups,
        options.dailyDeviceKey,
      );
      performance.measure(VAULT_OPEN_MARK, VAULT_OPEN_MARK);
    } catch {
      opened = { ok: false, error: saveMessages.startupUnavailable };
      context = { imageView: false };
    }
    if (!opened.ok) {
      status = "failed";
      startupError = opened.error;
      return opened;
    }
    deviceKey = opened.deviceKey;
    applyVault(opened.data);
    status = "loaded";
    const result: LoadResult = {
      ok: true,
      data: opened.data,
      deviceKey: opened.deviceKey,
      imageView: context.imageView,
    };
    if (context.memo) result.restored = restoreView(context.memo, opened.data);
    if (recovered) result.recovered = recovered;
    return result;
  };

  const refreshVault = async (request: RefreshRequest): Promise<RefreshOutcome> => {
    if (refreshing) return { status: "ignored" };
    refreshing = true;
    const outcome = await runRefresh(request, {
      storage: storageOf(),
      bridge: bridgeOf(),
      toast: (message, tone, ms) => toast(message, tone, ms),
      settle: async () => {
        try {
          await writer?.flush();
          await waitForChain();
        } catch {
          // A failed write is reported by the writer; the reload goes on.
        }
      },
      adopt: (next, key) => {
        deviceKey = key;
        applyVault(next);
      },
    });
    // A desktop reload ends with the restart of the program.
    if (outcome.status !== "relaunching") refreshing = false;
    return outcome;
  };

  const purgeExpiredTrash = async (retentionDays: number, now = Date.now()) => {
    const ids = expiredTrashIds(currentVault().items, now, retentionDays);
    if (ids.length === 0) return 0;
    try {
      let purged = 0;
      await commitVault((current) => {
        const next = withoutTrashed(current, ids);
        purged = current.items.length - next.items.length;
        return next;
      });
      return purged;
    } catch {
      toast(saveMessages.trashPurgeFailed, "error", saveToastMs.trashPurgeFailed);
      return 0;
    }
  };

  return {
    status: () => status,
    startupError: () => startupError,
    deviceKey: () => deviceKey,
    currentVault,
    applyVault,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    setToastSink: (next) => {
      toast = next;
    },
    checkStorageAtStart: () => checkAtStart().then(ignore, ignore),
    loadVaultOnStart: () => (loading ??= load()),
    startEmptyVault: async () => {
      const storage = storageOf();
      if (!storage.getItem(KEY_VAULT)) await createFirstVault(storage, bridgeOf());
    },
    enqueueVaultTask,
    writeVault,
    saveVaultNow,
    commitVault,
    commitVaultLater,
    flushPendingWrites,
    startPipeline,
    hasPendingWrites: () =>
      dirtyWithoutWriter ||
      (writer?.hasPending() ?? false) ||
      (storageMirror(storageOf(), bridgeOf())?.owed() ?? false),
    refreshVault,
    isRefreshing: () => refreshing,
    purgeExpiredTrash,
  };
}
