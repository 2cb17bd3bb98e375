// The usage tab: the most used phrases, those unused for a month, and those never used.
import { useMemo } from "react";
import type { VaultItem } from "../vault/types";
import { usageRanking } from "../vault/usage";

const DAY_MS = 86_400_000;
export const USAGE_ROW_LIMIT = 30;

export interface UsagePanelProps {
  items: readonly VaultItem[];
  now: number;
  showItem: (item: VaultItem) => void;
}

/** The note of a row of the `stale` block. */
export function lastUseText(lastUsedAt: number, now: number): string {
  const days = Math.floor((now - lastUsedAt) / DAY_MS);
  return days <= 0 ? "今天用过" : days + " 天前用过";
}

interface Block {
  id: "top" | "stale" | "never";
  title: string;
  hint: string;
  rows: VaultItem[];
  note: (item: VaultItem) => string;
}

export function UsagePanel({ items, now, showItem }: UsagePanelProps) {
  const blocks = useMemo((): Block[] => {
    const ranking = usageRanking(items, now);
    return [
      {
        id: "top",
        title: "最常用",
        hint: "复制次数最多的 10 条；同一条一分钟内连续复制只算 1 次",
        rows: ranking.top,
        note: (item) => (item.useCount ?? 0) + " 次",
      },
      {
        id: "stale",
        title: "30 天没用过",
        hint: "以前用过，最近一个月没有再用",
        rows: ranking.stale,
        note: (item) => lastUseText(item.lastUsedAt ?? 0, now),
      },
      {
        id: "never",
        title: "从来没用过",
        hint: "还没有复制过的话术",
        rows: ranking.never,
        note: () => "",
      },
    ];
  }, [items, now]);
  return (
    <div className="usage-panel">
      <p className="settings-note">
        只记每条话术被复制了几次和最近一次的时间，不记高亮块里填的内容。
      </p>
      {blocks.map((block) => (
        <section key={block.id} className="usage-block" data-usage-block={block.id}>
          <h3 className="usage-block-title">
            {block.title}
            <span className="usage-block-count">{block.rows.length + " 条"}</span>
          </h3>
          <p className="usage-block-hint">{block.hint}</p>
          {block.rows.length === 0 ? (
            <p className="usage-empty">暂时没有</p>
          ) : (
            <div className="usage-list">
              {block.rows.slice(0, USAGE_ROW_LIMIT).map((item) => {
                const note = block.note(item);
                return (
                  <button
                    key={item.id}
                    type="button"
                    className="usage-row"
                    title="在话术列表里找到这条"
                    onClick={() => showItem(item)}
                  >
                    <span className="usage-title">
                      {item.label === "" ? "（没有标题）" : item.label}
                    </span>
                    {note !== "" && <span className="usage-count">{note}</span>}
                  </button>
                );
              })}
              {block.rows.length > USAGE_ROW_LIMIT && (
                <p className="usage-more">
                  {"还有 " + (block.rows.length - USAGE_ROW_LIMIT) + " 条没有列出"}
                </p>
              )}
            </div>
          )}
        </section>
      ))}
    </div>
  );
}
