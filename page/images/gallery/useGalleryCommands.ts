// Hands the hub what it may ask of the mounted gallery, and takes it back on unmount.
import { useEffect, type RefObject } from "react";

/** What the hub can ask of the gallery. */
export interface GalleryCommands {
  openPicker: () => void;
  collapse: () => void;
}

export function useGalleryCommands(
  commandsRef: RefObject<GalleryCommands | null>,
  openPicker: () => void,
  collapse: () => void,
) {
  useEffect(() => {
    commandsRef.current = { openPicker, collapse };
    return () => {
      commandsRef.current = null;
    };
  }, [commandsRef, openPicker, collapse]);
}
