// A menu entry naming a folder, after a dot in the folder's colour.
export interface FolderMenuItemProps {
  label: string;
  color: string;
  onPick: () => void;
}

export function FolderMenuItem({ label, color, onPick }: FolderMenuItemProps) {
  return (
    <button type="button" role="menuitem" onClick={onPick}>
      <span className="directory-color-marker" style={{ ["--folder-color" as string]: color }} />
      {label}
    </button>
  );
}
