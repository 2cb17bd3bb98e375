// The sidebar's folder operations: the new-folder form, the rename, the folder menu, and the
// runner that applies a folder change in the vault queue.
import { useCallback, useState, type Dispatch, type SetStateAction } from "react";
import {
  createVaultFolder,
  deleteVaultFolder,
  normalizeFolderName,
  renameVaultFolder,
  setVaultFolderColor,
  type FolderChange,
} from "../vault/folders";
import type { ItemKind, VaultData, ViewId } from "../vault/types";
import { folderView } from "../vault/views";
import type { VaultStore } from "../vault/vaultStore";
import { folderDeletedText, hubMessages, hubToastMs } from "./messages";
import type { ToastTone } from "../vault/pipeline";

export interface NewFolderForm {
  name: string;
  error: string;
}

export interface FolderRename {
  from: string;
  value: string;
  error: string;
}

export interface FolderMenuState {
  name: string;
  top: number;
  left: number;
}

export type FolderOpRunner = (
  op: (data: VaultData) => FolderChange,
  successText: string,
) => Promise<string>;

export interface FolderDependencies {
  store: VaultStore;
  kind: ItemKind;
  notify: (message: string, tone?: ToastTone, ms?: number) => void;
  /** Selects a view the way the sidebar does. */
  showView: (view: ViewId) => void;
  setView: Dispatch<SetStateAction<ViewId>>;
}

export function useFolderOps({ store, kind, notify, showView, setView }: FolderDependencies) {
  const [newFolder, setNewFolder] = useState<NewFolderForm | null>(null);
  const [rename, setRename] = useState<FolderRename | null>(null);
  const [folderMenu, setFolderMenu] = useState<FolderMenuState | null>(null);
  const [deletePending, setDeletePending] = useState("");

  /** Resolves with the error text, empty on success. */
  const runFolderOp = useCallback(
    async (op: (data: VaultData) => FolderChange, successText: string) => {
      const error = await store.enqueueVaultTask(async () => {
        const result = op(store.currentVault());
        if (result.error) return result.error;
        try {
          await store.saveVaultNow(result.data);
        } catch {
          return hubMessages.folderSaveFailed;
        }
        return "";
      });
      if (error) notify(error, "error", hubToastMs.folderError);
      else notify(successText, undefined, hubToastMs.folder);
      return error;
    },
    [store, notify],
  );

  const openNewFolder = useCallback(() => {
    setFolderMenu(null);
    setDeletePending("");
    setRename(null);
    setNewFolder({ name: "", error: "" });
  }, []);

  const submitNewFolder = useCallback(async () => {
    if (!newFolder) return;
    const folderKind = kind;
    const creation = createVaultFolder(store.currentVault().folders, folderKind, newFolder.name);
    if (creation.folder === "") {
      setNewFolder({ ...newFolder, error: hubMessages.folderNameMissing });
      return;
    }
    if (creation.created) {
      try {
        await store.commitVault((current) => ({
          ...current,
          folders: createVaultFolder(current.folders, folderKind, creation.folder).folders,
        }));
      } catch {
        setNewFolder((current) =>
          current ? { ...current, error: hubMessages.folderCreateFailed } : current,
        );
        return;
      }
    }
    setNewFolder(null);
    showView(folderView(creation.folder));
    notify(creation.created ? hubMessages.folderCreated : hubMessages.folderExists);
  }, [newFolder, kind, store, showView, notify]);

  const openFolderMenu = useCallback(
    (name: string, anchor: DOMRect) => {
      if (folderMenu?.name === name) {
        setFolderMenu(null);
        setDeletePending("");
        return;
      }
      const top = Math.min(Math.max(anchor.bottom + 4, 8), window.innerHeight - 270);
      setFolderMenu({ name, top, left: anchor.left });
      setDeletePending("");
    },
    [folderMenu],
  );

  const closeFolderMenu = useCallback(() => {
    setFolderMenu(null);
    setDeletePending("");
  }, []);

  const submitRename = useCallback(async () => {
    if (!rename) return;
    const folderKind = kind;
    const { from } = rename;
    const target = normalizeFolderName(rename.value);
    if (target === from) {
      setRename(null);
      return;
    }
    const error = await runFolderOp(
      (current) => renameVaultFolder(current, folderKind, from, target),
      hubMessages.folderRenamed,
    );
    if (error) {
      setRename((current) => (current && current.from === from ? { ...current, error } : current));
      return;
    }
    setRename(null);
    setView((current) => (current === folderView(from) ? folderView(target) : current));
  }, [rename, kind, runFolderOp, setView]);

  const startRename = useCallback((name: string) => {
    setFolderMenu(null);
    setDeletePending("");
    setNewFolder(null);
    setRename({ from: name, value: name, error: "" });
  }, []);

  const deleteFolder = useCallback(
    async (name: string) => {
      closeFolderMenu();
      const folderKind = kind;
      const error = await runFolderOp(
        (current) => deleteVaultFolder(current, folderKind, name),
        folderDeletedText(name),
      );
      if (!error) setView((current) => (current === folderView(name) ? "all" : current));
    },
    [kind, runFolderOp, closeFolderMenu, setView],
  );

  const setFolderColor = useCallback(
    (name: string, color: string | undefined) => {
      const folderKind = kind;
      void runFolderOp(
        (current) => ({ data: setVaultFolderColor(current, folderKind, name, color) }),
        hubMessages.colorUpdated,
      );
    },
    [kind, runFolderOp],
  );

  return {
    newFolder,
    setNewFolder,
    rename,
    setRename,
    folderMenu,
    setFolderMenu,
    deletePending,
    setDeletePending,
    runFolderOp,
    openNewFolder,
    submitNewFolder,
    openFolderMenu,
    closeFolderMenu,
    submitRename,
    startRename,
    deleteFolder,
    setFolderColor,
  };
}
