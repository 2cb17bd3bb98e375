// The account page's section head: title, count, fold and select, and the encryption note.
import { Icon } from "../../ui/icons/Icon";
import { accountTitle, type AccountCategory, type AccountView } from "./listView";

export interface AccountSectionHeadProps {
  view: AccountView;
  category: AccountCategory;
  /** Rows the list shows now. */
  count: number;
  selecting: boolean;
  folded: boolean;
  onFoldedChange: (folded: boolean) => void;
  onSelectingChange: (selecting: boolean) => void;
}

export function AccountSectionHead(props: AccountSectionHeadProps) {
  const { view, count, selecting, folded } = props;
  const foldable = (view === "all" || view === "pinned") && !selecting && count > 0;
  return (
    <div className="section-head">
      <h1 className="section-title">{accountTitle(view, props.category)}</h1>
      <span className="section-count">{count}</span>
      {foldable && (
        <button
          type="button"
          aria-label={folded ? "展开账号" : "收起账号"}
          onClick={() => props.onFoldedChange(!folded)}
        >
          {folded ? "展开" : "收起"}
        </button>
      )}
      {view !== "trash" && count > 0 && (
        <button
          type="button"
          className="select-toggle"
          aria-pressed={selecting}
          onClick={() => props.onSelectingChange(!selecting)}
        >
          {selecting ? "取消选择" : "选择"}
        </button>
      )}
      <span
        className="account-local-note"
        title="内容用本机密钥加密保存；导出「账号备份」时会一起加密带上。"
      >
        <Icon name="lock" />
        本机加密
      </span>
    </div>
  );
}
