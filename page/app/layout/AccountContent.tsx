// The account page under its section head, as the full window's content panel shows it.
import type { ReactNode } from "react";
import { AccountPage, AccountSectionHead } from "../../accounts/page";
import { ScrollFrame } from "../../ui/components";
import type { AccountPageState } from "../../accounts/page/useAccountPage";
import type { Snippets } from "../../snippets";
import type { ToastSink } from "../../vault/pipeline";
import { accountShownCount } from "./accountShownCount";

export interface AccountContentProps {
  area: AccountPageState;
  snippets: Snippets;
  notify: ToastSink;
  list: ReactNode;
}

export default function AccountContent({ area, snippets, notify, list }: AccountContentProps) {
  const { entries } = area;
  const vaultRows = snippets.visible.length;
  return (
    <>
      <AccountSectionHead
        view={area.view}
        category={area.category}
        count={accountShownCount(area, snippets)}
        selecting={area.state.selecting}
        folded={area.folded}
        onFoldedChange={area.setFolded}
        onSelectingChange={area.setSelecting}
      />
      <ScrollFrame>
        <AccountPage
          keyText={area.keyText ?? ""}
          entries={entries}
          category={area.category}
          view={area.view}
          query={snippets.query}
          addRequest={area.addRequest}
          toast={notify}
          selecting={area.state.selecting}
          folded={area.folded}
          onSelectingChange={area.setSelecting}
          otherRows={vaultRows > 0 ? list : null}
          otherCount={vaultRows}
        />
      </ScrollFrame>
    </>
  );
}
