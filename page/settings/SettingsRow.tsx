// The row and the note every card renders through: the settings search reads their marks, so
// blocks of other features are searchable without code of their own.
import type { ReactNode } from "react";

/** Marks a row or a note for the settings search. */
export const ROW_ATTRIBUTE = "data-settings-row";

/** Marks a part that handles Escape itself; the dialog then leaves the key alone. */
export const OWN_ESCAPE_ATTRIBUTE = "data-own-escape";
export const ownEscapeProps = { [OWN_ESCAPE_ATTRIBUTE]: "" } as const;

/** The backdrop class of a dialog opened over the settings; while one is present, Escape is its. */
export const BACKUP_BACKDROP_CLASS = "backup-backdrop";

export interface SettingsRowProps {
  title: ReactNode;
  description?: ReactNode;
  /** The control on the other side. */
  children?: ReactNode;
  className?: string;
}

export function SettingsRow({ title, description, children, className }: SettingsRowProps) {
  const rowProps = { [ROW_ATTRIBUTE]: "" };
  return (
    <div className={className ? `settings-row ${className}` : "settings-row"} {...rowProps}>
      <div>
        <strong>{title}</strong>
        {description !== undefined && <small>{description}</small>}
      </div>
      {children !== undefined && <div className="settings-row-control">{children}</div>}
    </div>
  );
}

export function SettingsNote({ children }: { children: ReactNode }) {
  const rowProps = { [ROW_ATTRIBUTE]: "" };
  return (
    <p className="settings-note" {...rowProps}>
      {children}
    </p>
  );
}
