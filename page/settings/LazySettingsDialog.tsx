// The settings dialog has a chunk of its own; the start screen does not need it. The window
// fetches it at idle once shown (`preloadSettingsDialog`), so the first opening waits for nothing.
import { Suspense } from "react";
import { preloadable } from "../ui/preloadable";
import type { SettingsDialogProps } from "./types";

const dialog = preloadable(() =>
  import("./SettingsDialog").then((module) => module.SettingsDialog),
);

export const preloadSettingsDialog = dialog.preload;

export function SettingsDialog(props: SettingsDialogProps) {
  return (
    <Suspense fallback={null}>
      <dialog.Component {...props} />
    </Suspense>
  );
}
