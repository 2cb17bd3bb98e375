// Pictures pasted anywhere in the window are added; files dragged outside the gallery are held
// back so the web view never opens one.
import { useEffect, useRef } from "react";
import { draggingFiles, pastedPictures } from "./addPictures";

export function useWindowPictureDrops(
  paused: boolean,
  addFiles: (files: readonly File[], pasted: boolean) => Promise<void>,
) {
  const pausedRef = useRef(paused);
  pausedRef.current = paused;
  const addFilesRef = useRef(addFiles);
  addFilesRef.current = addFiles;

  useEffect(() => {
    const onPaste = (event: ClipboardEvent) => {
      if (pausedRef.current) return;
      const files = pastedPictures(event);
      if (files.length === 0) return;
      event.preventDefault();
      void addFilesRef.current(files, true);
    };
    const holdFiles = (event: DragEvent) => {
      if (draggingFiles(event)) event.preventDefault();
    };
    window.addEventListener("paste", onPaste);
    window.addEventListener("dragover", holdFiles);
    window.addEventListener("drop", holdFiles);
    return () => {
      window.removeEventListener("paste", onPaste);
      window.removeEventListener("dragover", holdFiles);
      window.removeEventListener("drop", holdFiles);
    };
  }, []);
}
