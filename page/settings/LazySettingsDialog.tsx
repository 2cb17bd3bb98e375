// The settings dialog loads with its first opening; the start screen does not need it.
import { lazy, Suspense } from "react";
import type { SettingsDialogProps } from "./types";

const Dialog = lazy(() =>
  import("./SettingsDialog").then((module) => ({ default: module.SettingsDialog })),
);

export function SettingsDialog(props: SettingsDialogProps) {
  return (
    <Suspense fallback={null}>
      <Dialog {...props} />
    </Suspense>
  );
}
