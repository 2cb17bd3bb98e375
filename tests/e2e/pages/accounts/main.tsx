// Test page: the account list's rows from useAccountEntries over this page's local storage,
// grouped by site, with buttons for the entry operations. ?key= picks the key text.
import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import {
  countByTab,
  deleteAccountEntry,
  groupBySite,
  patchAccountEntry,
  removeSamples,
  useAccountEntries,
} from "../../../../page/accounts";

const keyText = new URLSearchParams(location.search).get("key") ?? "test-page-account-key";

function Page() {
  const [note, setNote] = useState("");
  const state = useAccountEntries(keyText, true, 0);
  const { entries, trashed, error } = state;
  // Counts the states the hook handed over: above 1 once its first read has ended.
  useEffect(() => {
    document.body.dataset.states = String(Number(document.body.dataset.states ?? 0) + 1);
  }, [state]);
  const run = (action: () => Promise<unknown>) =>
    action().then(
      (result) => setNote(JSON.stringify(result ?? null)),
      (failure: Error) => setNote(failure.message),
    );
  return (
    <main>
      <p className="note">{note}</p>
      <button type="button" onClick={() => void run(() => removeSamples(keyText))}>
        清除范例
      </button>
      {error ? <p className="error">{error}</p> : null}
      <p className="counts">{JSON.stringify(countByTab(entries))}</p>
      {groupBySite(entries).map((group) => (
        <section key={group.key} data-group={group.title}>
          {group.entries.map((entry) => (
            <div key={entry.target} className="entry" data-target={entry.target}>
              {entry.title}
              <button
                type="button"
                onClick={() => void run(() => patchAccountEntry(keyText, entry, { trashedAt: 1 }))}
              >
                移到回收站 {entry.target}
              </button>
            </div>
          ))}
        </section>
      ))}
      {trashed.map((entry) => (
        <div key={entry.target} className="trashed" data-target={entry.target}>
          <button
            type="button"
            onClick={() =>
              void run(() => patchAccountEntry(keyText, entry, { trashedAt: undefined }))
            }
          >
            恢复 {entry.target}
          </button>
          <button type="button" onClick={() => void run(() => deleteAccountEntry(keyText, entry))}>
            彻底删除 {entry.target}
          </button>
        </div>
      ))}
    </main>
  );
}

createRoot(document.getElementById("root")!).render(<Page />);
