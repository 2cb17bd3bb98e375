// The settings' test-content rows: putting the sample phrases in and clearing them again. They
// never touch the account samples.
import { useMemo } from "react";
import type { SettingsSlots } from "../settings";
import { trashItems } from "../vault/trash";
import type { ToastTone } from "../vault/pipeline";
import type { VaultStore } from "../vault/vaultStore";

const sampleMessages = {
  nothingMissing: "测试内容都在，没有缺的",
  importFailed: "导入失败，数据没有改动",
  nothingToClear: "没有可清除的测试内容",
  clearFailed: "清除失败，数据没有改动",
  imported: (count: number) => "已放入测试内容：话术 " + count + " 条",
  cleared: (count: number, kept: number) =>
    "已清除 " + count + " 条测试内容" + (kept > 0 ? "，" + kept + " 条你改过的已保留" : ""),
} as const;

export function useSampleSnippets(
  store: VaultStore,
  notify: (message: string, tone?: ToastTone, ms?: number) => void,
): NonNullable<SettingsSlots["samples"]> {
  return useMemo(() => {
    // The sample rows load with their first use.
    const load = () => import("./samples");
    const preview = async () => {
      const { findClearableSamples, samplePreviewText } = await load();
      const clearable = findClearableSamples(store.currentVault().items);
      const count = clearable.ids.length;
      return { count, text: samplePreviewText({ count, keptEdited: clearable.keptEdited }) };
    };
    const importSamples = async () => {
      let changed = 0;
      try {
        const { applySampleImport, planSampleImport } = await load();
        const planned = planSampleImport(store.currentVault().items, Date.now());
        if (planned.add.length + planned.revive.length === 0) {
          notify(sampleMessages.nothingMissing);
          return;
        }
        await store.commitVault((current) => {
          const plan = planSampleImport(current.items, Date.now());
          changed = plan.add.length + plan.revive.length;
          const present = new Set(current.folders.snippet);
          return {
            ...current,
            items: applySampleImport(current.items, plan),
            folders: {
              ...current.folders,
              snippet: [
                ...current.folders.snippet,
                ...plan.folders.filter((name) => !present.has(name)),
              ],
            },
          };
        });
      } catch {
        notify(sampleMessages.importFailed, "error");
        return;
      }
      notify(changed === 0 ? sampleMessages.nothingMissing : sampleMessages.imported(changed));
    };
    const clearSamples = async () => {
      let cleared = 0;
      let kept = 0;
      try {
        const { findClearableSamples } = await load();
        const found = findClearableSamples(store.currentVault().items);
        if (found.ids.length > 0) {
          await store.commitVault((current) => {
            const now = findClearableSamples(current.items);
            cleared = now.ids.length;
            kept = now.keptEdited;
            return { ...current, items: trashItems(current.items, now.ids, Date.now()) };
          });
        }
      } catch {
        notify(sampleMessages.clearFailed, "error");
        return;
      }
      notify(cleared === 0 ? sampleMessages.nothingToClear : sampleMessages.cleared(cleared, kept));
    };
    return { preview, import: importSamples, clear: clearSamples };
  }, [store, notify]);
}
