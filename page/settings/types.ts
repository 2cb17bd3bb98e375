// What the settings dialog receives. The dialog's own rows take the plain props; every block
// that another feature owns comes in through one optional slot of `SettingsSlots`, and a slot
// left out leaves its rows (and a tab that ends up without cards) out of the dialog.
//
// A slot's content renders its rows with `SettingsRow` and its notes with `SettingsNote`, so the
// settings search finds them. A part that handles Escape itself carries `ownEscapeProps`; a
// dialog opened over the settings uses `BACKUP_BACKDROP_CLASS` on its backdrop.
import type { ReactNode } from "react";
import type { QuilletDesktop } from "../bridge/desktop";
import type { VaultItem } from "../vault/types";
import type { SettingsState } from "./useSettings";

export type SettingsTabId = "look" | "folders" | "data" | "usage" | "window" | "ai" | "about";

/** One folder row of the folder manager. */
export interface FolderEntry {
  name: string;
  count: number;
  color: string;
  locked: boolean;
}

/** A group of folders the folder manager shows, with the operations on it. */
export interface FolderGroup {
  kind: "snippet" | "image";
  title: string;
  unit: string;
  nameMax: number;
  sortable: boolean;
  /** Offers "自动", which clears the chosen colour. */
  autoColor: boolean;
  folders: FolderEntry[];
}

/** Each operation resolves with an error text, empty on success. */
export interface FolderGroupOps {
  add: (name: string) => Promise<string>;
  rename: (from: string, to: string) => Promise<string>;
  remove: (name: string) => Promise<string>;
  /** `undefined` clears the chosen colour. */
  color: (name: string, color: string | undefined) => Promise<string>;
  move: (name: string, step: -1 | 1) => Promise<string>;
  reorder: (source: string, target: string) => Promise<string>;
}

export interface FolderGroupBinding {
  group: FolderGroup;
  ops: FolderGroupOps;
}

/** What the clear row shows before it clears: its line, and how many samples it would clear. */
export interface SamplePreview {
  text: string;
  count: number;
}

export type FullBackupMode = "export" | "import";

/** Blocks of other features, one field each. Absent means the feature is not there. */
export interface SettingsSlots {
  /**
   * Security card: the account password rows. `render` receives the callback through which the
   * rows report whether a recovery code is on screen; while one is, closing the dialog shows
   * `renderCloseConfirm` instead, whose `close` closes the dialog and `back` returns to it.
   */
  accountPassword?: {
    render: (onCodeShowing: (shown: boolean) => void) => ReactNode;
    renderCloseConfirm: (actions: { close: () => void; back: () => void }) => ReactNode;
  };
  /** Its own card on the data tab ("图片压缩"). */
  compression?: ReactNode;
  /** Adds the rows "完整备份" and "从完整备份恢复"; the dialog opens over the settings. */
  fullBackup?: {
    renderDialog: (mode: FullBackupMode, close: () => void) => ReactNode;
  };
  /** The daily-backup rows, placed before "重新加载". */
  dailyBackup?: ReactNode;
  /**
   * Adds the rows "导出话术备份", "导出账号备份" and "导入备份". Each call happens after the
   * settings dialog closed.
   */
  secureBackup?: {
    exportSnippets: () => void;
    exportAccounts: () => void;
    importBackup: () => void;
  };
  /** Adds the row "导入话术表格"; called after the settings dialog closed. */
  sheetImport?: {
    importTable: () => void;
  };
  /** The built-in test content rows. */
  samples?: {
    preview: () => Promise<SamplePreview>;
    import: () => Promise<void>;
    clear: () => Promise<void>;
  };
  /** The picture folders, shown after the phrase folders. */
  imageFolders?: FolderGroupBinding;
  /** The AI card: its content, told whether the browser has an on-device language model. */
  ai?: {
    /** Asked once when the dialog opens. */
    localAiAvailable: () => boolean;
    render: (info: { localAiAvailable: boolean }) => ReactNode;
  };
  /** Its own card on the data tab ("共享话术"). */
  companyLibrary?: ReactNode;
}

export interface SettingsDialogProps {
  close: () => void;
  bridge: QuilletDesktop | undefined;
  /** The preferences with their setters, the shell's version and the reload's state. */
  settings: SettingsState;
  liveCount: number;
  trashedCount: number;
  emptyTrash: () => Promise<void>;
  /** The phrase folders; more groups come from slots. */
  snippetFolders: FolderGroupBinding;
  /** Time of the last snippet-backup export, 0 when none. */
  lastBackupAt: number;
  /** Whether the account area is locked (the account export waits for it). */
  accountLocked: boolean;
  reload: () => void;
  switchToMini: () => void;
  /** Every vault item, for the usage panel. */
  items: readonly VaultItem[];
  showItem: (item: VaultItem) => void;
  slots: SettingsSlots;
}
