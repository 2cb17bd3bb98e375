// The bar of multiple selection.
import type { Hub } from "../useHub";
import { AnchoredPopup } from "../../ui/components/AnchoredPopup";
import { DropdownMenu } from "../../ui/components/DropdownMenu";

export function BulkBar({ hub }: { hub: Hub }) {
  const count = hub.snippets.bulk.bulkSelection.length;
  const allSelected = count > 0 && count === hub.snippets.visible.length;
  const targets = hub.kind === "secret" ? [...hub.snippets.folders, ""] : hub.snippets.folders;
  return (
    <div className="bulk-bar" role="toolbar" aria-label="批量操作">
      <span>{"已选 " + count + " 条"}</span>
      <button type="button" className="btn ghost" onClick={hub.snippets.bulk.toggleBulkAll}>
        {allSelected ? "全不选" : "全选"}
      </button>
      <span className="bulk-move">
        <button
          type="button"
          className="btn ghost"
          disabled={count === 0}
          aria-haspopup="menu"
          aria-expanded={hub.snippets.bulk.bulkMoveMenu}
          onClick={() => hub.snippets.bulk.setBulkMoveMenu((open) => !open)}
        >
          移动到
        </button>
        {hub.snippets.bulk.bulkMoveMenu && (
          <AnchoredPopup placement={{ side: "above", align: "end", gap: 6 }}>
            <DropdownMenu label="移动到" className="bulk-move-menu" origin="bottom right">
              {targets.map((name) => (
                <button
                  key={name}
                  type="button"
                  role="menuitem"
                  onClick={() => void hub.snippets.bulk.bulkMove(name)}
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
        onClick={hub.snippets.bulk.bulkTrash}
      >
        移到回收站
      </button>
      <button type="button" className="btn secondary" onClick={hub.snippets.bulk.leaveBulkMode}>
        完成
      </button>
    </div>
  );
}
