// The unlocked account page: the list, or one editor panel with the way back to it, all under
// the site-icon provider.
import { useState, type ReactNode } from "react";
import { SiteIconProvider } from "../icons";
import { TotpPanel } from "../totp";
import type { AccountTab } from "../types";
import type { AccountEntriesState } from "../useAccountEntries";
import { AccountList } from "./AccountList";
import type { AccountCategory, AccountView } from "./listView";
import type { AddRequest } from "./pageState";
import { skippedRecordsText } from "../records";
import {
  ApiKeyPanel,
  LoginPanel,
  PaymentPanel,
  RecoveryCodesPanel,
  type AccountPanelProps,
} from "./panels";

interface OpenPanel {
  tab: AccountTab;
  focusId?: string;
  adding: boolean;
  counter: number;
  /** What the list showed when the panel opened: a change of either clears it. */
  view: AccountView;
  category: AccountCategory;
}

export interface AccountPageProps {
  keyText: string;
  entries: AccountEntriesState;
  category: AccountCategory;
  view: AccountView;
  query: string;
  addRequest: AddRequest | null;
  toast: (text: string) => void;
  selecting: boolean;
  folded: boolean;
  onSelectingChange: (selecting: boolean) => void;
  /** Plain vault items of the kind, shown after the list, and how many there are. */
  otherRows?: ReactNode;
  otherCount?: number;
}

function Panel({ tab, ...props }: AccountPanelProps & { tab: AccountTab }) {
  switch (tab) {
    case "login":
      return <LoginPanel {...props} />;
    case "payment":
      return <PaymentPanel {...props} />;
    case "apikey":
      return <ApiKeyPanel {...props} />;
    case "recovery":
      return <RecoveryCodesPanel {...props} />;
    case "totp":
      return (
        <TotpPanel
          keyText={props.keyText}
          toast={props.toast}
          {...(props.startAdding ? { startAdding: true } : {})}
        />
      );
    default:
      return null;
  }
}

export function AccountPage(props: AccountPageProps) {
  const { keyText, entries, view, category, addRequest } = props;
  const [panel, setPanel] = useState<OpenPanel | null>(null);
  // A request raised before this page was shown is not for it.
  const [handled, setHandled] = useState(addRequest?.counter ?? 0);
  let shown = panel;
  if (addRequest && addRequest.counter !== handled) {
    setHandled(addRequest.counter);
    shown = { tab: addRequest.tab, adding: true, counter: addRequest.counter, view, category };
    setPanel(shown);
  }
  // A change of view or category clears the panel, so it does not come back with them.
  if (shown && (shown.view !== view || shown.category !== category)) {
    shown = null;
    setPanel(null);
  }

  let content: ReactNode;
  if (shown) {
    content = (
      <div className="account-panel-host">
        <button type="button" className="btn ghost account-back" onClick={() => setPanel(null)}>
          ‹ 返回列表
        </button>
        <Panel
          key={shown.tab + ":" + shown.counter}
          tab={shown.tab}
          keyText={keyText}
          toast={props.toast}
          {...(shown.focusId !== undefined ? { focusId: shown.focusId } : {})}
          {...(shown.adding ? { startAdding: true } : {})}
        />
      </div>
    );
  } else if (entries.error !== "") {
    content = (
      <p className="account-list-failure" role="alert">
        {entries.error}
      </p>
    );
  } else if (!entries.read) {
    content = <p className="account-reading">正在读取…</p>;
  } else {
    content = (
      <>
        {entries.skipped > 0 && (
          <p className="account-skipped" role="note">
            {skippedRecordsText(entries.skipped)}
          </p>
        )}
        <AccountList
          keyText={keyText}
          entries={entries.entries}
          trashed={entries.trashed}
          marks={entries.marks}
          category={category}
          view={view}
          query={props.query}
          selecting={props.selecting}
          folded={props.folded}
          onSelectingChange={props.onSelectingChange}
          onOpen={(entry) =>
            setPanel({
              tab: entry.tab,
              focusId: entry.id,
              adding: false,
              counter: handled + Date.now(),
              view,
              category,
            })
          }
          toast={props.toast}
          otherRows={props.otherCount ?? 0}
        />
        {props.otherRows}
      </>
    );
  }

  return (
    <SiteIconProvider keyText={keyText}>
      <section className="account-page" aria-label="保险箱">
        {content}
      </section>
    </SiteIconProvider>
  );
}
