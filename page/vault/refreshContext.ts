// The one-shot view memo that a reload leaves for the next page load.
import { KEY_REFRESH_CONTEXT } from "../storage/storageKeys";
import type { ItemKind, VaultData, ViewId } from "./types";
import { viewForKind } from "./views";

/** The view state a reload keeps. Read strictly: one bad field drops the whole memo. */
export interface UiStateMemo {
  activeKind: ItemKind;
  activeFolder: string;
  productFilter: string;
  query: string;
}

export interface RefreshContext extends UiStateMemo {
  imageView: boolean;
}

export interface ParsedRefreshContext {
  memo?: UiStateMemo;
  imageView: boolean;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function parseRefreshContext(text: string | null): ParsedRefreshContext {
  if (!text) return { imageView: false };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { imageView: false };
  }
  if (!isRecord(value)) return { imageView: false };
  const imageView = value.imageView === true;
  const { activeKind, activeFolder, productFilter, query } = value;
  if (
    (activeKind !== "secret" && activeKind !== "snippet") ||
    typeof activeFolder !== "string" ||
    typeof productFilter !== "string" ||
    typeof query !== "string"
  ) {
    return { imageView };
  }
  return { memo: { activeKind, activeFolder, productFilter, query }, imageView };
}

/** Reads the memo and removes the key at once, whatever it held. */
export function takeRefreshContext(storage: Storage): ParsedRefreshContext {
  const text = storage.getItem(KEY_REFRESH_CONTEXT);
  storage.removeItem(KEY_REFRESH_CONTEXT);
  return parseRefreshContext(text);
}

export function storeRefreshContext(storage: Storage, context: RefreshContext): void {
  const record: RefreshContext = {
    activeKind: context.activeKind,
    activeFolder: context.activeFolder,
    productFilter: context.productFilter,
    query: context.query,
    imageView: context.imageView,
  };
  storage.setItem(KEY_REFRESH_CONTEXT, JSON.stringify(record));
}

export function clearRefreshContext(storage: Storage): void {
  storage.removeItem(KEY_REFRESH_CONTEXT);
}

/** The view state to open with, the memo's folder checked against the loaded folders. */
export interface RestoredView {
  kind: ItemKind;
  view: ViewId;
  productFilter: string;
  query: string;
}

export function restoreView(memo: UiStateMemo, data: VaultData): RestoredView {
  const kind = memo.activeKind;
  return {
    kind,
    view: viewForKind(kind, data.folders[kind], memo.activeFolder),
    productFilter: memo.productFilter,
    query: memo.query,
  };
}
