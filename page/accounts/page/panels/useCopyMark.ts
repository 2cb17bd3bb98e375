// Copies a panel's values: a check mark on the pressed button for a moment and a toast.
import { useCallback, useEffect, useRef, useState } from "react";
import { copyToClipboard } from "../../../vault/clipboard";
import { COPIED_MS } from "./panelTimes";

export interface CopyMark {
  /** The key of the button that shows its check mark, if any. */
  copied: string | null;
  copy(key: string, text: string, done?: string): Promise<void>;
}

export function useCopyMark(toast: (text: string) => void): CopyMark {
  const [copied, setCopied] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = useCallback(
    async (key: string, text: string, done = "已复制") => {
      try {
        await copyToClipboard(text);
      } catch {
        toast("复制失败，请重试");
        return;
      }
      toast(done);
      setCopied(key);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(null), COPIED_MS);
    },
    [toast],
  );

  return { copied, copy };
}
