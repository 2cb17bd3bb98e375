// An item of an editor panel wired to the panel: opened and closed through it, and changed
// or trashed with "修改" and "删除".
import type { ReactNode } from "react";
import type { AccountRecord } from "../../types";
import { ItemActions } from "./PanelButtons";
import { PanelItem, type PanelItemProps } from "./PanelItem";
import type { EditorPanel } from "./useEditorPanel";

export interface EditorItemProps<T extends AccountRecord> extends Pick<
  PanelItemProps,
  "site" | "second" | "badge" | "children"
> {
  panel: EditorPanel<T>;
  record: T;
  /** Buttons before "修改", e.g. "复制整段（英文）". */
  actions?: ReactNode;
  /** Runs before the item opens or closes, e.g. to hide what a hold revealed. */
  beforeToggle?(): void;
}

export function EditorItem<T extends AccountRecord>(props: EditorItemProps<T>) {
  const { panel, record } = props;
  return (
    <PanelItem
      site={props.site}
      name={record.name}
      second={props.second}
      badge={props.badge}
      expanded={panel.expandedId === record.id}
      onToggle={() => {
        props.beforeToggle?.();
        panel.toggle(record.id);
      }}
      updatedAt={record.updatedAt}
      actions={
        <ItemActions
          onEdit={() => panel.openEdit(record.id)}
          onDelete={() => void panel.trash(record)}
        >
          {props.actions}
        </ItemActions>
      }
    >
      {props.children}
    </PanelItem>
  );
}
