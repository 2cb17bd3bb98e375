// The full window: sidebar and content panel.
import type { ReactNode } from "react";
import type { Hub } from "../useHub";
import { ContentPanel } from "./ContentPanel";
import { FolderMenu } from "./FolderMenu";
import { Sidebar } from "./Sidebar";

export function FullLayout({ hub, list }: { hub: Hub; list: ReactNode }) {
  return (
    <>
      <Sidebar hub={hub} />
      <ContentPanel hub={hub} list={list} />
      <FolderMenu hub={hub} />
    </>
  );
}
