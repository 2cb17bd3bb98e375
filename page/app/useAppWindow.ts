// The opened window lives in its own chunk, so the start parses only what draws the start
// screen. It is fetched once: after the start screen has shown (main.tsx), or when the vault
// opens first.
import { useEffect, useState } from "react";

type AppWindowModule = typeof import("./AppWindow");

let arrived: AppWindowModule | null = null;
let loading: Promise<AppWindowModule> | null = null;

export function loadAppWindow(): Promise<AppWindowModule> {
  loading ??= import("./AppWindow").then((module) => (arrived = module));
  return loading;
}

/** The window's chunk once `wanted` and arrived; a chunk already in is used in the same pass. */
export function useAppWindow(wanted: boolean): AppWindowModule | null {
  const [delivered, setDelivered] = useState<AppWindowModule | null>(null);
  const module = delivered ?? arrived;
  useEffect(() => {
    if (!wanted || module) return;
    let live = true;
    void loadAppWindow().then((loaded) => {
      if (live) setDelivered(loaded);
    });
    return () => {
      live = false;
    };
  }, [wanted, module]);
  return wanted ? module : null;
}
