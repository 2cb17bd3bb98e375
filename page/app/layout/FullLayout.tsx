// The full window: sidebar and content panel.
import type { VaultData } from "../../vault/types";
import { ContentPanel, type ContentPanelProps } from "./ContentPanel";
import { FolderMenu } from "./FolderMenu";
import { Sidebar, type SidebarProps } from "./Sidebar";

export type FullLayoutProps = SidebarProps &
  ContentPanelProps & { folderColors: VaultData["folderColors"] };

export function FullLayout(props: FullLayoutProps) {
  const { place, snippets, folderColors } = props;
  return (
    <>
      <Sidebar {...props} />
      <ContentPanel {...props} />
      <FolderMenu kind={place.kind} folderColors={folderColors} folderOps={snippets.folderOps} />
    </>
  );
}
