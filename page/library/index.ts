// The company phrase library: its file format, the merge into the vault, the sync from
// an address or a file, and its views.
export {
  applyLibraryContent,
  libraryContent,
  type LibraryContent,
  type SharedLibraryItem,
} from "./content";
export { libraryHash } from "./hash";
export { parseLibrary, parseLibraryItem, LibraryFormatError, type ParsedLibrary } from "./parse";
export { exportLibrary, libraryFileName, downloadLibraryFile } from "./exportFile";
export {
  mergeLibrary,
  acceptCompanyVersion,
  keepMyVersion,
  sharedState,
  type SyncSummary,
  type SharedState,
} from "./merge";
export { syncSummaryText, readLibraryUrl, writeLibraryUrl, readSyncSummary } from "./summary";
export { applyLibrary, type LibraryVault } from "./apply";
export { fetchLibraryText } from "./fetchText";
export { SharedNotice, type SharedNoticeProps } from "./SharedNotice";
export {
  SharedLibrarySettings,
  syncStatusText,
  type SharedLibrarySettingsProps,
} from "./SharedLibrarySettings";
export { useSharedLibrary, type SharedLibraryHub } from "./useSharedLibrary";
