// The bar of multiple selection.
import type { Snippets } from "../../snippets";
import { AnchoredPopup } from "../../ui/components/AnchoredPopup";
import { DropdownMenu } from "../../ui/components/DropdownMenu";
import type { ItemKind } from "../../vault/types";

export function BulkBar({ kind, snippets }: { kind: ItemKind; snippets: Snippets }) {
  const { bulk } = snippets;
  const count = bulk.bulkSelection.length;
  const allSelected = count > 0 && count === snippets.visible.length;
  const targets = kind === "secret" ? [...snippets.folders, ""] : snippets.folders;
  return (
    <div className="bulk-bar" role="toolbar" aria-label="批量操作">
      <span>{"已选 " + count + " 条"}</span>
      <button type="button" className="btn ghost" onClick={bulk.toggleBulkAll}>
        {allSelected ? "全不选" : "全选"}
      </button>
      <span className="bulk-move">
        <button
          type="button"
          className="btn ghost"
          disabled={count === 0}
          aria-haspopup="menu"
          aria-expanded={bulk.bulkMoveMenu}
          onClick={() => bulk.setBulkMoveMenu((open) => !open)}
        >
          移动到
        </button>
        {bulk.bulkMoveMenu && (
          <AnchoredPopup placement={{ side: "above", align: "end", gap: 6 }}>
            <DropdownMenu label="移动到" className="bulk-move-menu" origin="bottom right">
              {targets.map((name) => (
                <button
                  key={name}
                  type="button"
                  role="menuitem"
                  onClick={() => void bulk.bulkMove(name)}
                >
                  {name === "" ? "未分类" : name}
                </button>
              ))}
            </DropdownMenu>
          </AnchoredPopup>
        )}
      </span>
      <button
        type="button"
        className="btn ghost danger"
        disabled={count === 0}
        onClick={bulk.bulkTrash}
      >
        移到回收站
      </button>
      <button type="button" className="btn secondary" onClick={bulk.leaveBulkMode}>
        完成
      </button>
    </div>
  );
}
