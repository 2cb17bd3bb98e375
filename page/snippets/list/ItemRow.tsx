// One row of the full window's list: its line, and while expanded its detail.
import { useState, type PointerEvent, type ReactNode } from "react";
import { displaySnippetNumber } from "../../vault/numbering";
import { kindOf, type VaultItem } from "../../vault/types";
import { DragHandle } from "../../ui/components/DragHandle";
import { SegmentedControl } from "../../ui/components/SegmentedControl";
import { builtInValueOptions, type FillLanguage, type FillState } from "../placeholders/fill";
import type { PinnedValues, ValueMemory } from "../placeholders/valueMemory";
import { HighlightedText, SnippetPreview, SnippetTitle } from "./HighlightedText";
import { Icon } from "../../ui/icons/Icon";
import { PlaceholderFill } from "./PlaceholderFill";
import { RowMenu, type FolderChoice } from "./RowMenu";
import { currentValue, hasChineseText, kindRowClass, showsFillArea } from "./rowModel";
import { ValueMemoryStrip } from "./ValueMemoryStrip";
import { ValueOptionsPopup } from "./ValueOptionsPopup";

export type SharedMark = "update" | "retired";

const SHARED_MARK_TEXT: Record<SharedMark, string> = {
  update: "公司版有更新",
  retired: "公司已停用",
};

/** What a row asks of the hub. */
export interface ItemRowActions {
  selectRow: (index: number) => void;
  toggleChecked: (item: VaultItem) => void;
  copyItem: (item: VaultItem, language?: FillLanguage) => void;
  collapseExpandedRow: () => void;
  openEditor: (item: VaultItem | null) => void;
  togglePinned: (item: VaultItem) => void;
  toggleRowMenu: (item: VaultItem) => void;
  moveItem: (item: VaultItem, folder: string) => void;
  trashItem: (item: VaultItem) => void;
  moveByStep: (item: VaultItem, step: -1 | 1) => void;
  beginCardDrag: (event: PointerEvent<HTMLElement>, id: string) => void;
  /** Typing into a placeholder input (the name is then confirmed). */
  typeFillValue: (item: VaultItem, name: string, value: string) => void;
  /** Picking a remembered value or a built-in option (the hub's setFillValue). */
  setFillValue: (item: VaultItem, name: string, value: string) => void;
  setFillLanguage: (item: VaultItem, language: FillLanguage) => void;
  /** A placeholder input of the list gained (true) or lost (false) the focus. */
  placeholderFocusChange: (focused: boolean) => void;
  togglePinnedValue: (name: string, value: string) => void;
  forgetValue: (name: string, value: string) => void;
  reorderValue: (name: string, moved: string, target: string) => void;
  setValuesCollapsed: (collapsed: boolean) => void;
}

export interface ItemRowProps {
  item: VaultItem;
  index: number;
  query: string;
  expanded: boolean;
  closing: boolean;
  /** Already part of the list before it mounted: shown in place, without the entrance. */
  entered?: boolean;
  bulk: boolean;
  checked: boolean;
  copied: boolean;
  /** Colour of the grip pill: the folder's, or the neutral colour. */
  folderColor: string;
  /** The folder badge while a search spans folders. */
  folderBadge?: string;
  sharedMark?: SharedMark;
  sharedNotice?: ReactNode;
  reorderAllowed: boolean;
  /** Why the grip is disabled, or how to use it; the hub knows which. */
  reorderTitle?: string;
  canMoveUp: boolean;
  canMoveDown: boolean;
  dragging: boolean;
  dragOver: boolean;
  /** The row's fill state (see fillStateFor). */
  fill: FillState;
  memory: ValueMemory;
  pins: PinnedValues;
  valuesCollapsed: boolean;
  menuOpen: boolean;
  /** The grip's step menu opened (true) or closed (false). */
  onGripMenuChange?: (open: boolean) => void;
  folders: readonly FolderChoice[];
  actions: ItemRowActions;
}

interface ActivePlaceholder {
  name: string;
  input: HTMLInputElement;
}

export function ItemRow(props: ItemRowProps) {
  const { item, index, query, expanded, closing, bulk, checked, copied, actions } = props;
  const [active, setActive] = useState<ActivePlaceholder | null>(null);
  const kind = kindOf(item);
  const snippet = kind === "snippet";
  const title = item.label;
  const open = expanded || closing;
  const classes = ["native-row", kindRowClass(kind)];
  if (item.pinned) classes.push("pinned");
  if (open && !bulk) classes.push("selected");
  if (closing && !expanded) classes.push("closing-row");
  if (checked) classes.push("checked");
  if (copied) classes.push("copied");
  if (props.dragging) classes.push("dragging");
  if (props.dragOver) classes.push("drag-over");

  const showDetail = open && !bulk;
  const mainLabel = bulk ? "选择 " + title : (expanded ? "已展开 " : "展开 ") + title;
  const fill = props.fill;
  const language: FillLanguage = fill.language;

  return (
    <article
      className={classes.join(" ")}
      data-row-index={index}
      data-entered={props.entered ? "" : undefined}
      data-sort-scope="card"
      data-sort-id={item.id}
    >
      <div className="row-line">
        {bulk ? (
          <button
            type="button"
            className="row-check"
            role="checkbox"
            aria-checked={checked}
            aria-label={"选择 " + title}
            onClick={() => actions.toggleChecked(item)}
          >
            <Icon name="check" />
          </button>
        ) : (
          <DragHandle
            label={"拖动排序 " + title}
            title={
              props.reorderTitle ??
              (props.reorderAllowed ? "按住拖动，点一下可上移下移" : "清除搜索和筛选后可排序")
            }
            disabled={!props.reorderAllowed}
            canMoveUp={props.canMoveUp}
            canMoveDown={props.canMoveDown}
            onMove={(step) => actions.moveByStep(item, step)}
            onDragStart={(event) => actions.beginCardDrag(event, item.id)}
            onMenuChange={props.onGripMenuChange}
          >
            <span className="grip-pill" style={{ ["--grip-color" as string]: props.folderColor }} />
          </DragHandle>
        )}
        <button
          type="button"
          className="row-main"
          aria-label={mainLabel}
          aria-expanded={bulk ? undefined : expanded}
          onClick={() => (bulk ? actions.toggleChecked(item) : actions.selectRow(index))}
          onDoubleClick={() => {
            if (!bulk) actions.copyItem(item);
          }}
        >
          <span className="row-title">
            <span>
              {snippet ? (
                <SnippetTitle label={title} query={query} />
              ) : (
                <HighlightedText text={title} query={query} />
              )}
            </span>
            {snippet && expanded && item.snippetNumber && (
              <span className="row-snippet-number">{displaySnippetNumber(item.snippetNumber)}</span>
            )}
            {props.folderBadge !== undefined && props.folderBadge !== "" && (
              <span className="row-folder">{props.folderBadge}</span>
            )}
            {props.sharedMark && (
              <span className="row-shared-mark" data-mark={SHARED_MARK_TEXT[props.sharedMark]}>
                {SHARED_MARK_TEXT[props.sharedMark]}
              </span>
            )}
          </span>
          {!expanded && (
            <span className="row-copy">
              <SnippetPreview text={item.secret} query={query} />
            </span>
          )}
        </button>
        <button
          type="button"
          className="native-copy"
          aria-label={(copied ? "已复制 " : "复制 ") + title}
          title={copied ? "已复制" : "复制"}
          onClick={() => actions.copyItem(item)}
        >
          <Icon name={copied ? "check" : "copy"} />
        </button>
        {snippet && expanded && !bulk && (
          <button
            type="button"
            className="row-collapse"
            aria-label="收起这条话术"
            onClick={actions.collapseExpandedRow}
          >
            收起
          </button>
        )}
        {snippet && expanded && !bulk && showsFillArea(item) && hasChineseText(item) && (
          <SegmentedControl
            className="row-language"
            label="复制语言"
            options={[
              { value: "en", label: "英文" },
              { value: "zh", label: "中文" },
            ]}
            value={language}
            onSelect={(next) => actions.setFillLanguage(item, next)}
          />
        )}
        <button
          type="button"
          className="native-pin"
          aria-label={(item.pinned ? "取消收藏 " : "收藏 ") + title}
          aria-pressed={item.pinned === true}
          title={item.pinned ? "取消收藏" : "收藏"}
          onClick={() => actions.togglePinned(item)}
        >
          <Icon name="star" filled={item.pinned === true} />
        </button>
        {copied && (
          <span className="sr-only" aria-live="polite">
            已复制
          </span>
        )}
      </div>
      {showDetail && (
        <div className="row-detail" inert={!expanded} aria-hidden={expanded ? undefined : true}>
          <div className="row-detail-inner">
            {props.sharedNotice}
            {snippet && showsFillArea(item) ? (
              <PlaceholderFill
                item={item}
                fill={fill}
                pins={props.pins}
                query={query}
                onValueChange={(name, value) => actions.typeFillValue(item, name, value)}
                onInputFocus={(name, input) => {
                  setActive({ name, input });
                  actions.placeholderFocusChange(true);
                }}
                onInputBlur={() => {
                  setActive(null);
                  actions.placeholderFocusChange(false);
                }}
                onTogglePin={actions.togglePinnedValue}
                onCopy={() => actions.copyItem(item, language)}
              />
            ) : (
              <div className="row-content">
                {snippet ? (
                  <SnippetPreview text={item.secret} query={query} />
                ) : (
                  <HighlightedText text={item.secret} query={query} />
                )}
              </div>
            )}
            <div className="row-actions">
              <button
                type="button"
                className="copy-main"
                data-copied={copied ? "" : undefined}
                aria-label={copied ? "已复制" : language === "zh" ? "复制中文" : "复制"}
                onClick={() => actions.copyItem(item, language)}
              >
                <span className="copy-main-icons" aria-hidden="true">
                  <span className="copy-icon">
                    <Icon name="copy" />
                  </span>
                  <span className="check-icon">
                    <Icon name="check" />
                  </span>
                </span>
                <span className="copy-main-labels" aria-hidden="true">
                  <span>{language === "zh" ? "复制中文" : "复制"}</span>
                  <span>已复制</span>
                </span>
              </button>
              <button type="button" onClick={() => actions.openEditor(item)}>
                编辑
              </button>
              {active && builtInValueOptions(active.name).length > 0 && (
                <ValueOptionsPopup
                  name={active.name}
                  options={builtInValueOptions(active.name)}
                  value={currentValue(fill, active.name)}
                  anchor={active.input}
                  onPick={(value) => actions.setFillValue(item, active.name, value)}
                />
              )}
              {snippet && (
                <ValueMemoryStrip
                  text={item.secret}
                  values={fill.values}
                  memory={props.memory}
                  pins={props.pins}
                  collapsed={props.valuesCollapsed}
                  onCollapsedChange={actions.setValuesCollapsed}
                  onPick={(name, value) => actions.setFillValue(item, name, value)}
                  onTogglePin={actions.togglePinnedValue}
                  onForget={actions.forgetValue}
                  onReorder={actions.reorderValue}
                />
              )}
              <span className="row-menu-wrap">
                <button
                  type="button"
                  className="row-menu-button"
                  aria-label={"更多操作 " + title}
                  aria-haspopup="menu"
                  aria-expanded={props.menuOpen}
                  onClick={() => actions.toggleRowMenu(item)}
                >
                  <Icon name="more" />
                </button>
                {props.menuOpen && (
                  <RowMenu
                    item={item}
                    title={title}
                    folders={props.folders}
                    onMove={(folder) => actions.moveItem(item, folder)}
                    onTrash={() => actions.trashItem(item)}
                  />
                )}
              </span>
            </div>
          </div>
        </div>
      )}
    </article>
  );
}
