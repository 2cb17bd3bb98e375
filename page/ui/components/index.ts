export { SegmentedControl, type SegmentOption } from "./SegmentedControl";
export { TabStrip, type StripTab } from "./TabStrip";
export { CopyIcon } from "./CopyIcon";
export { ScrollFrame } from "./ScrollFrame";
export { DropHint } from "./DropHint";
export { useDialogKeys } from "./useDialogKeys";
export { PermanentDeleteDialog } from "./PermanentDeleteDialog";
export { ErrorBoundary } from "./ErrorBoundary";
export {
  BACKUP_BACKDROP_CLASS,
  OWN_ESCAPE_ATTRIBUTE,
  SETTINGS_ROW_ATTRIBUTE,
  ownEscapeProps,
  settingsRowMark,
} from "./settingsRowMark";
