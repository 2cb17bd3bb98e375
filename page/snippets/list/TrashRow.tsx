// A row of the trash view.
import { kindOf, type VaultItem } from "../../vault/types";
import { HighlightedText } from "./HighlightedText";
import { Icon } from "../../ui/icons/Icon";
import { kindRowClass } from "./rowModel";

export interface TrashRowProps {
  item: VaultItem;
  index: number;
  query: string;
  selected: boolean;
  /** Already part of the list before it mounted: shown in place, without the entrance. */
  entered?: boolean;
  onRestore: (item: VaultItem) => void;
  onPermanentDelete: (item: VaultItem) => void;
}

export function TrashRow({
  item,
  index,
  query,
  selected,
  entered,
  onRestore,
  onPermanentDelete,
}: TrashRowProps) {
  const classes = ["native-row", "trash-row", kindRowClass(kindOf(item))];
  if (selected) classes.push("selected");
  const folder = (item.folder ?? "").trim();
  return (
    <article
      className={classes.join(" ")}
      data-row-index={index}
      data-entered={entered ? "" : undefined}
    >
      <div className="row-line">
        <Icon name="trash" />
        <div className="row-main">
          <span className="row-title">
            <span>
              <HighlightedText text={item.label} query={query} />
            </span>
          </span>
          <span className="row-copy">{folder === "" ? "未分类" : folder}</span>
        </div>
        <div className="row-actions">
          <button type="button" aria-label={"恢复 " + item.label} onClick={() => onRestore(item)}>
            恢复
          </button>
          <button
            type="button"
            className="danger"
            aria-label={"永久删除 " + item.label}
            onClick={() => onPermanentDelete(item)}
          >
            永久删除
          </button>
        </div>
      </div>
    </article>
  );
}
