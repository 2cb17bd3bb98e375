export {
  SegmentedControl,
  type SegmentOption,
  type SegmentedControlProps,
} from "./SegmentedControl";
export { TabStrip, type StripTab, type TabStripProps } from "./TabStrip";
export { CopyIcon, type CopyIconProps } from "./CopyIcon";
export { ScrollFrame, type ScrollFrameProps } from "./ScrollFrame";
export { DropHint, type DropHintProps } from "./DropHint";
export { centredScrollLeft } from "./tabStripMath";
export {
  maxScrollOf,
  thumbGeometry,
  isScrolled,
  pageSize,
  railPageTarget,
  thumbDragScroll,
} from "./scrollFrameMath";
export { nextCycleIndex, cycleFocus, dialogFocusables } from "./dialogKeys";
export { useDialogKeys } from "./useDialogKeys";
export { PermanentDeleteDialog, type PermanentDeleteDialogProps } from "./PermanentDeleteDialog";
export { ErrorBoundary, VIEW_FAILED_TEXT, type ErrorBoundaryProps } from "./ErrorBoundary";
export { BACKUP_BACKDROP_CLASS, SETTINGS_ROW_ATTRIBUTE, settingsRowMark } from "./settingsRowMark";
