/**
 * The settings dialog and the hub's settings state.
 *
 * SettingsDialog (props: SettingsDialogProps in ./types; its own chunk, which
 * `preloadSettingsDialog` fetches ahead of the first opening): the hub
 * renders it while `settingsOpen`; other features plug their blocks in through `slots` (SettingsSlots, one
 * optional field per feature, documented there). Content of a slot renders its rows with
 * SettingsRow so the settings search finds them; a part that handles Escape itself
 * spreads `ownEscapeProps`; a dialog over the settings puts BACKUP_BACKDROP_CLASS on its backdrop.
 *
 * useSettings({ store, notify }): open state, the preferences with their setter, the shell's
 * version, reload and data folder; the dialog takes this state whole (`settings`). A new
 * preference is a row of `preferenceTable` (./preferenceTable); a new card a row of
 * `settingsCards` (./layout) that names its slot.
 * The phrase folders (`snippetFolders`) and the test-content rows come from the snippets.
 */
export { SettingsDialog, preloadSettingsDialog } from "./LazySettingsDialog";
export { EveryCardAtOnce } from "./everyCardAtOnce";
export { SettingsRow } from "./SettingsRow";
export { BACKUP_BACKDROP_CLASS, ownEscapeProps } from "../ui/components";
export { useSettings, type SettingsState } from "./useSettings";
export type { FolderGroup, FolderGroupBinding, FolderGroupOps, SettingsSlots } from "./types";
