// Copying a row: plain texts at once, snippets with placeholders or a Chinese text through the
// fill inputs, each copy marked as a use of the item.
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type Dispatch,
  type SetStateAction,
} from "react";
import { desktopBridge } from "../bridge/desktop";
import { copyToClipboard } from "../vault/clipboard";
import { entryOf, withEntry, type NameMap } from "../vault/nameMap";
import type { ToastSink } from "../vault/pipeline";
import { placeholderNames } from "../vault/placeholders";
import { kindOf, type VaultData, type VaultItem } from "../vault/types";
import { markItemUsed } from "../vault/usage";
import type { VaultStore } from "../vault/vaultStore";
import { focusFirstEmptyPlaceholder } from "./dom";
import { CONFIRM_MS, MISSING_MS, decideFillAndCopy } from "./fillCopy";
import { fillStateFor } from "./list/rowModel";
import { COPIED_MS, hubMessages } from "./messages";
import { needsFill, textForLanguage, type FillState } from "./placeholders/fill";
import type { ValueMemory } from "./placeholders/valueMemory";

export function withItem(
  data: VaultData,
  id: string,
  change: (item: VaultItem) => VaultItem,
): VaultData {
  return { ...data, items: data.items.map((item) => (item.id === id ? change(item) : item)) };
}

export interface FillCopyDependencies {
  store: VaultStore;
  notify: ToastSink;
  fillState: FillState | undefined;
  setFillState: Dispatch<SetStateAction<FillState | undefined>>;
  valueMemory: ValueMemory;
  rememberFilled: (values: NameMap<string>) => void;
  /** Brings the item's row up when its inputs need the user. */
  selectRowOf: (item: VaultItem) => void;
  later: (action: () => void, ms: number) => void;
}

export function useFillCopy(deps: FillCopyDependencies) {
  const { store, notify, fillState, setFillState, valueMemory, rememberFilled } = deps;
  const { selectRowOf, later } = deps;
  const [copiedId, setCopiedId] = useState("");
  const copiedTimerRef = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimerRef.current), []);

  const markCopied = useCallback((id: string) => {
    clearTimeout(copiedTimerRef.current);
    setCopiedId(id);
    copiedTimerRef.current = setTimeout(() => setCopiedId(""), COPIED_MS);
  }, []);

  /** Resolves true when the text reached the clipboard. */
  const copyAndMarkUsed = useCallback(
    async (item: VaultItem, text: string): Promise<boolean> => {
      try {
        await copyToClipboard(text);
      } catch {
        return false;
      }
      const now = Date.now();
      store
        .commitVaultLater((current) =>
          withItem(current, item.id, (entry) => markItemUsed(entry, now)),
        )
        .catch(() => notify(hubMessages.useMarkFailed, "error"));
      markCopied(item.id);
      desktopBridge()?.didCopy?.();
      return true;
    },
    [store, notify, markCopied],
  );

  const copyPlain = useCallback(
    async (item: VaultItem, language: "en" | "zh" = "en") => {
      const text = textForLanguage(item, language);
      if (text === "") return false;
      return copyAndMarkUsed(item, text);
    },
    [copyAndMarkUsed],
  );

  const fillAndCopy = useCallback(
    async (item: VaultItem, values?: NameMap<string>, justSet?: string) => {
      const state = fillStateFor(fillState, item, valueMemory);
      const decision = decideFillAndCopy({
        item,
        state,
        ...(values ? { values } : {}),
        ...(justSet !== undefined ? { justSet } : {}),
      });
      switch (decision.action) {
        case "nothing":
          return false;
        case "missing":
          selectRowOf(item);
          setFillState(decision.state);
          notify(decision.message, "ok", MISSING_MS);
          later(() => focusFirstEmptyPlaceholder(item.id), 60);
          return false;
        case "confirm":
          selectRowOf(item);
          setFillState(decision.state);
          notify(decision.message, "ok", CONFIRM_MS);
          return false;
        case "copy": {
          setFillState(decision.state);
          const copied = await copyAndMarkUsed(item, decision.text);
          if (copied) rememberFilled(decision.state.values);
          return copied;
        }
      }
    },
    [
      fillState,
      valueMemory,
      rememberFilled,
      selectRowOf,
      notify,
      later,
      copyAndMarkUsed,
      setFillState,
    ],
  );

  const copyItem = useCallback(
    (item: VaultItem, language: "en" | "zh" = "en") => {
      const chinese = item.snippetMeta?.chineseText ?? "";
      if (kindOf(item) === "snippet" && (needsFill(item) || chinese.trim() !== "")) {
        return fillAndCopy(item);
      }
      return copyPlain(item, language);
    },
    [fillAndCopy, copyPlain],
  );

  const currentFillState = useCallback(
    (item: VaultItem) => fillStateFor(fillState, item, valueMemory),
    [fillState, valueMemory],
  );

  const setFillLanguage = useCallback(
    (item: VaultItem, language: "en" | "zh") => {
      setFillState({ ...currentFillState(item), language });
    },
    [currentFillState, setFillState],
  );

  /** Typing in a placeholder input: the value is the user's own, so it is confirmed. */
  const typeFillValue = useCallback(
    (item: VaultItem, name: string, value: string) => {
      const state = currentFillState(item);
      setFillState({
        ...state,
        values: withEntry(state.values, name, value),
        remembered: state.remembered.filter((entry) => entry !== name),
      });
    },
    [currentFillState, setFillState],
  );

  /** Picking a remembered or built-in value; copies at once when nothing is left blank. */
  const setFillValue = useCallback(
    (item: VaultItem, name: string, value: string) => {
      const state = currentFillState(item);
      const values = withEntry(state.values, name, value);
      const next = {
        ...state,
        values,
        remembered: state.remembered.filter((entry) => entry !== name),
      };
      setFillState(next);
      const names = placeholderNames(textForLanguage(item, next.language));
      const complete = names.every((entry) => (entryOf(values, entry) ?? "").trim() !== "");
      if (complete) {
        // The fill state of this render is stale; hand the new one over explicitly.
        const decision = decideFillAndCopy({ item, state: next, values, justSet: name });
        if (decision.action === "copy") {
          void copyAndMarkUsed(item, decision.text).then((copied) => {
            if (copied) rememberFilled(values);
          });
        } else if (decision.action === "confirm") {
          setFillState(decision.state);
          notify(decision.message, "ok", CONFIRM_MS);
        }
      } else {
        later(() => focusFirstEmptyPlaceholder(item.id, name), 40);
      }
    },
    [currentFillState, copyAndMarkUsed, rememberFilled, notify, later, setFillState],
  );

  return {
    copiedId,
    copyAndMarkUsed,
    copyPlain,
    fillAndCopy,
    copyItem,
    currentFillState,
    setFillLanguage,
    typeFillValue,
    setFillValue,
  };
}
