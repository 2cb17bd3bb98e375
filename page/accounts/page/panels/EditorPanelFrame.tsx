// The frame of an editor panel: the read state, the list of items, the empty text,
// and the add button or the add form.
import type { ReactNode } from "react";
import type { AccountRecord } from "../../types";
import { PanelStatus } from "./PanelStatus";
import type { EditorPanel } from "./useEditorPanel";

export interface EditorPanelFrameProps<T extends AccountRecord> {
  panel: EditorPanel<T>;
  className: string;
  emptyText: string;
  addLabel: string;
  addDisabled?: boolean;
  /** An item, or its change form while that is open. */
  renderItem(record: T, editing: boolean): ReactNode;
  renderAddForm(): ReactNode;
}

export function EditorPanelFrame<T extends AccountRecord>(props: EditorPanelFrameProps<T>) {
  const { panel } = props;
  if (panel.listing.state !== "read") return <PanelStatus listing={panel.listing} />;
  const { records } = panel.listing;
  const adding = panel.form !== null && panel.form.id === undefined;
  return (
    <div className={"editor-panel " + props.className}>
      {records.length === 0 && !adding ? <p className="panel-note">{props.emptyText}</p> : null}
      {records.length > 0 ? (
        <div className="panel-list">
          {records.map((record) => (
            <div key={record.id} className="panel-slot" data-record={record.id}>
              {props.renderItem(record, panel.form?.id === record.id)}
            </div>
          ))}
        </div>
      ) : null}
      {adding ? (
        props.renderAddForm()
      ) : (
        <button
          type="button"
          className="btn secondary panel-add"
          disabled={props.addDisabled}
          onClick={panel.openAdd}
        >
          {props.addLabel}
        </button>
      )}
    </div>
  );
}

export interface PanelFormProps {
  title: string;
  onSave(): void;
  onCancel(): void;
  saveLabel?: string;
  /** A question above the buttons, e.g. before changing a payment entry. */
  question?: string;
  busy?: boolean;
  children: ReactNode;
}

export function PanelForm(props: PanelFormProps) {
  return (
    <form
      className="panel-form"
      aria-label={props.title}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        props.onSave();
      }}
    >
      {props.children}
      {props.question ? <p className="panel-question">{props.question}</p> : null}
      <div className="panel-form-actions">
        <button type="button" className="btn ghost" onClick={props.onCancel}>
          取消
        </button>
        <button type="submit" className="btn primary" disabled={props.busy}>
          {props.saveLabel ?? "保存"}
        </button>
      </div>
    </form>
  );
}
