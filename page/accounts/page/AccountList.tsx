// The account list: the view's rows, grouped by site or flat, with copy, menus, overrides,
// trash and selection. A failed write replaces the list with its message.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { copyToClipboard } from "../../vault/clipboard";
import { SiteBadge } from "../icons";
import { deleteAccountEntry, patchAccountEntry } from "../operations";
import { isSampleId, removeSamples } from "../samples";
import type { AccountListEntry, EntryMark } from "../types";
import { AccountBulkBar } from "./AccountBulkBar";
import { AccountRow } from "./AccountRow";
import { saveSiteOverride, setEntriesTrashed, trashedToast } from "./listActions";
import { groupBySite } from "../grouping";
import { emptyListText, shownRows, type AccountCategory, type AccountView } from "./listView";
import { SamplesNote } from "./SamplesNote";

export const LIST_COPIED_MS = 1600;

export interface AccountListProps {
  keyText: string;
  entries: readonly AccountListEntry[];
  trashed: readonly AccountListEntry[];
  marks: Readonly<Record<string, EntryMark>>;
  category: AccountCategory;
  view: AccountView;
  query: string;
  selecting: boolean;
  folded: boolean;
  onSelectingChange: (selecting: boolean) => void;
  onOpen: (entry: AccountListEntry) => void;
  toast: (text: string) => void;
  /** Other rows shown after the list (plain vault items); the empty text waits for both. */
  otherRows?: number;
}

function failureOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}

export function AccountList(props: AccountListProps) {
  const { keyText, entries, view, selecting, toast } = props;
  const [failure, setFailure] = useState("");
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());
  const [copiedTarget, setCopiedTarget] = useState("");
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const rows = useMemo(
    () => shownRows(entries, props.trashed, view, props.category, props.query),
    [entries, props.trashed, view, props.category, props.query],
  );
  const siteSuggestions = useMemo(() => {
    const names = entries
      .filter(
        (entry) =>
          entry.site.key !== "other" && entry.site.key !== "payment" && entry.tab !== "payment",
      )
      .map((entry) => entry.site.name);
    return [...new Set(names)];
  }, [entries]);

  // Leaving selection clears it.
  useEffect(() => {
    if (!selecting) setSelection(new Set());
  }, [selecting]);

  const run = useCallback(async (write: () => Promise<unknown>, fallback: string) => {
    try {
      await write();
      return true;
    } catch (error) {
      setFailure(failureOf(error, fallback));
      return false;
    }
  }, []);

  const copy = async (entry: AccountListEntry) => {
    try {
      await copyToClipboard(await entry.copy.text());
    } catch {
      toast("复制失败，请重试");
      return;
    }
    patchAccountEntry(keyText, entry, { lastUsedAt: Date.now() }).catch(() => undefined);
    clearTimeout(copiedTimer.current);
    setCopiedTarget(entry.target);
    copiedTimer.current = setTimeout(() => setCopiedTarget(""), LIST_COPIED_MS);
    toast("已复制");
  };

  const trash = async (chosen: readonly AccountListEntry[]) => {
    if (chosen.length === 0) return;
    const done = await run(
      () => setEntriesTrashed(keyText, chosen, Date.now()),
      "删除失败，请重试",
    );
    if (done) toast(trashedToast(chosen.length));
  };

  if (failure !== "") {
    return (
      <p className="account-list-failure" role="alert">
        {failure}
      </p>
    );
  }

  const trashView = view === "trash";
  const showSamples =
    view === "all" &&
    props.category === "all" &&
    props.query.trim() === "" &&
    entries.some((entry) => isSampleId(entry.id));

  const toggle = (entry: AccountListEntry) =>
    setSelection((current) => {
      const next = new Set(current);
      if (next.has(entry.target)) next.delete(entry.target);
      else next.add(entry.target);
      return next;
    });

  const renderRow = (entry: AccountListEntry, badge: boolean) => (
    <AccountRow
      key={entry.target}
      entry={entry}
      trash={trashView}
      badge={badge}
      selecting={selecting && !trashView}
      selected={selection.has(entry.target)}
      copied={copiedTarget === entry.target}
      overrideSite={props.marks[entry.target]?.site ?? ""}
      siteSuggestions={siteSuggestions}
      onOpen={() => props.onOpen(entry)}
      onToggleSelected={() => toggle(entry)}
      onCopy={() => void copy(entry)}
      onTogglePinned={() =>
        void patchAccountEntry(keyText, entry, {
          pinned: entry.pinned === true ? undefined : true,
        }).catch(() => toast("收藏保存失败，请重试"))
      }
      onSaveOverride={(text) =>
        void run(() => saveSiteOverride(keyText, entry, text, Date.now()), "保存失败，请重试")
      }
      onTrash={() => void trash([entry])}
      onRestore={() =>
        void run(() => setEntriesTrashed(keyText, [entry], undefined), "恢复失败，请重试")
      }
      onDelete={() => void run(() => deleteAccountEntry(keyText, entry), "删除失败，请重试")}
    />
  );

  const flat = view === "recent" || trashView;
  const selected = rows.filter((entry) => selection.has(entry.target));
  const allSelected = rows.length > 0 && selected.length === rows.length;

  return (
    <div className="account-list">
      {showSamples && (
        <SamplesNote
          keyText={keyText}
          onRemove={async () => {
            await run(() => removeSamples(keyText), "删除失败，请重试");
          }}
        />
      )}
      {rows.length === 0 ? (
        (props.otherRows ?? 0) === 0 && (
          <p className="empty-state account-empty">
            {emptyListText(view, props.category, props.query, entries.length > 0)}
          </p>
        )
      ) : flat ? (
        <section className="account-group" aria-label={trashView ? "回收站" : "最近使用"}>
          <h2 className="account-group-head">
            <span className="account-group-title">{trashView ? "回收站" : "最近使用"}</span>
            <span className="account-group-count">{rows.length}</span>
          </h2>
          <ul className="vault-list">{rows.map((entry) => renderRow(entry, true))}</ul>
        </section>
      ) : (
        groupBySite(rows).map((group) => (
          <section key={group.key} className="account-group" aria-label={group.title}>
            <h2 className="account-group-head">
              {group.key !== "payment" && <SiteBadge site={group.site} size={20} />}
              <span className="account-group-title">{group.title}</span>
              <span className="account-group-count">{group.entries.length}</span>
            </h2>
            {(!props.folded || selecting) && (
              <ul className="vault-list">
                {group.entries.map((entry) => renderRow(entry, false))}
              </ul>
            )}
          </section>
        ))
      )}
      {selecting && !trashView && (
        <AccountBulkBar
          selected={selected.length}
          allSelected={allSelected}
          onToggleAll={() =>
            setSelection(allSelected ? new Set() : new Set(rows.map((entry) => entry.target)))
          }
          onTrash={() => {
            props.onSelectingChange(false);
            void trash(selected);
          }}
          onDone={() => props.onSelectingChange(false)}
        />
      )}
    </div>
  );
}
