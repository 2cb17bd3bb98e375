// When the home shortcuts (the window's Escape, the shell's focus-search) may act.

export interface GateInputs {
  editorOpen: boolean;
  placeholderFocused: boolean;
  newFolderOpen: boolean;
  renamingFolder: boolean;
  sheetImportOpen: boolean;
  deleteConfirmOpen: boolean;
  settingsOpen: boolean;
  backupDialogOpen: boolean;
}

export interface Gate {
  homeShortcutsEnabled: boolean;
  backgroundInert: boolean;
}

export function homeShortcutGate(inputs: GateInputs): Gate {
  const busy = Object.values(inputs).some(Boolean);
  return { homeShortcutsEnabled: !busy, backgroundInert: busy };
}

/** The dialogs that make the shell section inert; the inline editor is not one of them. */
export function dialogKeepsShellInert(
  inputs: Pick<
    GateInputs,
    "sheetImportOpen" | "deleteConfirmOpen" | "settingsOpen" | "backupDialogOpen"
  >,
): boolean {
  return (
    inputs.sheetImportOpen ||
    inputs.deleteConfirmOpen ||
    inputs.settingsOpen ||
    inputs.backupDialogOpen
  );
}
