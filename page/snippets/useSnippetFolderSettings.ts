// The phrase folders as the settings' folder manager shows and changes them.
import { useCallback, useMemo, type Dispatch, type SetStateAction } from "react";
import type { FolderGroup, FolderGroupBinding, FolderGroupOps } from "../settings";
import { autoFolderColors, neutralFolderColor } from "../vault/colors";
import {
  colorEntries,
  createVaultFolder,
  deleteVaultFolder,
  folderMessages,
  isLockedFolder,
  normalizeFolderName,
  renameVaultFolder,
  setVaultFolderColor,
  type FolderChange,
} from "../vault/folders";
import { arrayMove, arrayMoveByStep } from "../vault/ordering";
import { countByFolder } from "../vault/search/search";
import type { VaultData, ViewId } from "../vault/types";
import { folderView, itemsOfKind } from "../vault/views";
import type { FolderOpRunner } from "./useFolderOps";

const ORDER_SAVED = "目录顺序已更新";

/** The phrase folders as the folder manager shows them. */
export function snippetFolderGroup(data: VaultData): FolderGroup {
  const names = data.folders.snippet;
  const auto = autoFolderColors(names);
  const chosen = new Map(colorEntries(data.folderColors, "snippet"));
  const counts = countByFolder(itemsOfKind(data.items, "snippet", "active"));
  return {
    kind: "snippet",
    title: "话术目录",
    unit: "条",
    nameMax: 30,
    sortable: true,
    autoColor: true,
    folders: names.map((name) => ({
      name,
      count: counts.get(name) ?? 0,
      color: chosen.get(name) ?? auto.get(name) ?? neutralFolderColor,
      locked: isLockedFolder("snippet", name),
    })),
  };
}

/** Adding a phrase folder as a folder change: a blank or taken name is an error. */
export function addSnippetFolder(data: VaultData, name: string): FolderChange {
  const creation = createVaultFolder(data.folders, "snippet", name);
  if (creation.folder === "") return { data, error: folderMessages.emptyName };
  if (!creation.created) return { data, error: folderMessages.duplicate };
  return { data: { ...data, folders: creation.folders } };
}

export function useSnippetFolderSettings(
  runFolderOp: FolderOpRunner,
  setView: Dispatch<SetStateAction<ViewId>>,
): (data: VaultData) => FolderGroupBinding {
  const snippetFolderOps = useMemo((): FolderGroupOps => {
    const run = runFolderOp;
    return {
      add: (name) => run((data) => addSnippetFolder(data, name), "目录已创建"),
      rename: async (from, to) => {
        const target = normalizeFolderName(to);
        const error = await run(
          (data) => renameVaultFolder(data, "snippet", from, to),
          "目录已重命名",
        );
        if (!error) {
          setView((current) => (current === folderView(from) ? folderView(target) : current));
        }
        return error;
      },
      remove: async (name) => {
        const error = await run(
          (data) => deleteVaultFolder(data, "snippet", name),
          "已删除目录「" + name + "」",
        );
        if (!error) setView((current) => (current === folderView(name) ? "all" : current));
        return error;
      },
      color: (name, color) =>
        run((data) => ({ data: setVaultFolderColor(data, "snippet", name, color) }), "颜色已更新"),
      move: (name, step) =>
        run(
          (data) => ({
            data: {
              ...data,
              folders: {
                ...data.folders,
                snippet: arrayMoveByStep(data.folders.snippet, name, step),
              },
            },
          }),
          ORDER_SAVED,
        ),
      reorder: (source, target) =>
        run(
          (data) => ({
            data: {
              ...data,
              folders: {
                ...data.folders,
                snippet: arrayMove(data.folders.snippet, source, target),
              },
            },
          }),
          ORDER_SAVED,
        ),
    };
  }, [runFolderOp, setView]);

  return useCallback(
    (data: VaultData): FolderGroupBinding => ({
      group: snippetFolderGroup(data),
      ops: snippetFolderOps,
    }),
    [snippetFolderOps],
  );
}
