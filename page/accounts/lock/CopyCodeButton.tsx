// Puts a recovery code on the clipboard (the bridge's text copy on the desktop).
import { copyToClipboard } from "../../vault/clipboard";

export interface CopyCodeButtonProps {
  code: string;
}

export function CopyCodeButton({ code }: CopyCodeButtonProps) {
  return (
    <button
      type="button"
      className="btn secondary"
      onClick={() => {
        // The code stays on screen to copy by hand; a failed copy shows nothing.
        copyToClipboard(code).catch(() => {});
      }}
    >
      复制
    </button>
  );
}
