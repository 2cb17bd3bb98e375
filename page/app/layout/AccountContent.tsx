// The account page under its section head, as the full window's content panel shows it.
import type { ReactNode } from "react";
import { AccountPage, AccountSectionHead } from "../../accounts/page";
import { ScrollFrame } from "../../ui/components";
import type { Hub } from "../useHub";
import { accountShownCount } from "./accountShownCount";

export default function AccountContent({ hub, list }: { hub: Hub; list: ReactNode }) {
  const area = hub.accountArea;
  const { entries } = area;
  const vaultRows = hub.snippets.visible.length;
  return (
    <>
      <AccountSectionHead
        view={area.view}
        category={area.category}
        count={accountShownCount(hub)}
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
          query={hub.snippets.query}
          addRequest={area.addRequest}
          toast={hub.notify}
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
