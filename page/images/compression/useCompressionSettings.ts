// State of the compression rows: the month's count, read when shown, and the own key, read
// asynchronously (until the read says otherwise no own key is assumed).
import { useCallback, useEffect, useState } from "react";
import { builtinCompressionKeys } from "./compression";
import { saveCompressionKey, userCompressionKey } from "./compressionKey";
import { monthlyCompressions } from "./compressionUsage";
import { isQuotaError, saveMessages } from "../../vault/saveMessages";

export interface CompressionSettingsDeps {
  storage?: Storage;
  clock?: () => Date;
  /** The default service keys; the build's list unless given. */
  defaultKeys?: readonly string[];
}

export function useCompressionSettings({
  storage,
  clock,
  defaultKeys,
}: CompressionSettingsDeps = {}) {
  const store = storage ?? globalThis.localStorage;
  const [hasDefaultKeys] = useState(() => (defaultKeys ?? builtinCompressionKeys()).length > 0);
  const [count] = useState(() => monthlyCompressions(store, (clock ?? (() => new Date()))()));
  const [ownKey, setOwnKey] = useState("");
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState("");
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState("");

  useEffect(() => {
    let live = true;
    void userCompressionKey(store).then((key) => {
      if (live) setOwnKey(key);
    });
    return () => {
      live = false;
    };
  }, [store]);

  const startEditing = useCallback(() => {
    setDraft(ownKey);
    setError("");
    setEditing(true);
  }, [ownKey]);

  const save = useCallback(async () => {
    if (saving) return;
    setSaving(true);
    try {
      await saveCompressionKey(draft, store);
      setOwnKey(draft.trim());
      setEditing(false);
      setError("");
    } catch (error) {
      setError(isQuotaError(error) ? saveMessages.storageFull : compressionSettingsText.saveFailed);
    } finally {
      setSaving(false);
    }
  }, [draft, saving, store]);

  return {
    count,
    hasOwnKey: ownKey !== "",
    /** Neither an own key nor default keys: pictures are stored uncompressed. */
    off: ownKey === "" && !hasDefaultKeys,
    editing,
    draft,
    setDraft,
    saving,
    error,
    startEditing,
    save,
  };
}

export const compressionSettingsText = {
  countTitle: "本月已压缩",
  countSuffix: " / 100 张。新添加的图片会先压缩再加密保存，用完后下个月 1 号恢复",
  keyTitle: "压缩服务密钥",
  ownKey: "正在使用你填写的密钥",
  builtinKey: "正在使用内置密钥",
  offCount: "没有压缩服务密钥，新添加的图片不压缩，直接加密保存",
  offKey: "还没有填写密钥",
  offPlaceholder: "留空则不压缩",
  change: "更换…",
  save: "保存",
  placeholder: "留空则用内置密钥",
  saveFailed: "密钥没有保存，原来的设置没有改动",
} as const;
