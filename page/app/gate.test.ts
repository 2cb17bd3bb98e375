import { describe, expect, it } from "vitest";
import { homeShortcutGate, type GateInputs } from "./gate";

const idle: GateInputs = {
  editorOpen: false,
  placeholderFocused: false,
  newFolderOpen: false,
  renamingFolder: false,
  sheetImportOpen: false,
  deleteConfirmOpen: false,
  settingsOpen: false,
  backupDialogOpen: false,
};

describe("home-shortcut gate", () => {
  it("is open when nothing is active", () => {
    expect(homeShortcutGate(idle)).toEqual({ homeShortcutsEnabled: true, backgroundInert: false });
  });

  it.each(Object.keys(idle) as (keyof GateInputs)[])("closes while %s", (flag) => {
    expect(homeShortcutGate({ ...idle, [flag]: true })).toEqual({
      homeShortcutsEnabled: false,
      backgroundInert: true,
    });
  });
});
