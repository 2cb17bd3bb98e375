// The row and the note every card renders through: the settings search reads their marks, so
// blocks of other features are searchable without code of their own.
import type { ReactNode } from "react";
import {
  SegmentedControl,
  SETTINGS_ROW_ATTRIBUTE,
  settingsRowMark,
  type SegmentOption,
} from "../ui/components";

/** Marks a row or a note for the settings search. */
export const ROW_ATTRIBUTE = SETTINGS_ROW_ATTRIBUTE;

export interface SettingsRowProps {
  title: ReactNode;
  description?: ReactNode;
  /** The control on the other side. */
  children?: ReactNode;
  className?: string;
}

export function SettingsRow({ title, description, children, className }: SettingsRowProps) {
  return (
    <div className={className ? `settings-row ${className}` : "settings-row"} {...settingsRowMark}>
      <div>
        <strong>{title}</strong>
        {description !== undefined && <small>{description}</small>}
      </div>
      {children !== undefined && <div className="settings-row-control">{children}</div>}
    </div>
  );
}

export function SettingsNote({ children }: { children: ReactNode }) {
  return (
    <p className="settings-note" {...settingsRowMark}>
      {children}
    </p>
  );
}

export interface ButtonRowProps {
  title: ReactNode;
  description?: ReactNode;
  label: ReactNode;
  onClick: () => void;
  disabled?: boolean;
}

/** A row whose control is one button. */
export function ButtonRow({ title, description, label, onClick, disabled }: ButtonRowProps) {
  return (
    <SettingsRow title={title} description={description}>
      <button type="button" className="btn secondary" disabled={disabled} onClick={onClick}>
        {label}
      </button>
    </SettingsRow>
  );
}

export interface ChoiceRowProps<T extends string> {
  /** Also names the choice for assistive technology. */
  title: string;
  description?: ReactNode;
  options: readonly SegmentOption<T>[];
  value: T;
  onSelect: (value: T) => void;
}

/** A row whose control is a choice among a few options. */
export function ChoiceRow<T extends string>(props: ChoiceRowProps<T>) {
  return (
    <SettingsRow title={props.title} description={props.description}>
      <SegmentedControl
        mode="radio"
        label={props.title}
        options={props.options}
        value={props.value}
        onSelect={props.onSelect}
      />
    </SettingsRow>
  );
}

export interface ConfirmButtonsProps {
  confirmLabel: string;
  onCancel: () => void;
  /** Absent when there is nothing to confirm: only the cancel button shows. */
  onConfirm?: () => void;
}

/** The second step of a row that destroys something: cancel, and the button that confirms. */
export function ConfirmButtons({ confirmLabel, onCancel, onConfirm }: ConfirmButtonsProps) {
  return (
    <>
      <button type="button" className="btn secondary" onClick={onCancel}>
        取消
      </button>
      {onConfirm && (
        <button type="button" className="btn danger" onClick={onConfirm}>
          {confirmLabel}
        </button>
      )}
    </>
  );
}
