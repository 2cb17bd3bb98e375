// The account list's selection bar.
export interface AccountBulkBarProps {
  selected: number;
  allSelected: boolean;
  onToggleAll: () => void;
  onTrash: () => void;
  onDone: () => void;
}

export function AccountBulkBar(props: AccountBulkBarProps) {
  return (
    <div className="bulk-bar account-bulk-bar" role="toolbar" aria-label="批量操作">
      <span>{"已选 " + props.selected + " 条"}</span>
      <button type="button" className="btn ghost" onClick={props.onToggleAll}>
        {props.allSelected ? "全不选" : "全选"}
      </button>
      <button
        type="button"
        className="btn ghost"
        disabled={props.selected === 0}
        onClick={props.onTrash}
      >
        移到回收站
      </button>
      <button type="button" className="btn ghost" onClick={props.onDone}>
        完成
      </button>
    </div>
  );
}
