/** What the account page hands each editor panel. */
export interface AccountPanelProps {
  /** The account key text the stores are opened with. */
  keyText: string;
  toast: (text: string) => void;
  /** The record to show expanded when the panel opens. */
  focusId?: string;
  /** Opens with the add form. */
  startAdding?: boolean;
}
