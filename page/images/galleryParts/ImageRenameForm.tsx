// Renaming a picture in place.
import { useEffect, useRef, useState } from "react";
import { isComposingKey } from "../../ui/keys";
import { TITLE_MAX } from "../store/records";

export interface ImageRenameFormProps {
  title: string;
  /** Rejects when the new title was not saved. */
  onSave: (title: string) => Promise<unknown>;
  onCancel: () => void;
}

export function ImageRenameForm({ title, onSave, onCancel }: ImageRenameFormProps) {
  const [value, setValue] = useState(title);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
  }, []);
  return (
    <form
      className="image-rename-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (busy) return;
        setBusy(true);
        onSave(value).catch(() => {
          setBusy(false);
          setError("改名失败，请重试");
        });
      }}
    >
      <input
        ref={inputRef}
        className="soft-input"
        value={value}
        maxLength={TITLE_MAX}
        aria-label="图片标题"
        placeholder="图片标题"
        onChange={(event) => setValue(event.target.value)}
        onKeyDown={(event) => {
          if (isComposingKey(event)) return;
          if (event.key === "Enter") {
            // The form's own submit runs; nothing else should see this key.
            event.stopPropagation();
          } else if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            onCancel();
          }
        }}
      />
      <button type="submit" className="primary" disabled={busy}>
        保存
      </button>
      <button type="button" onClick={onCancel}>
        取消
      </button>
      {error !== "" && (
        <small className="folder-error" role="alert">
          {error}
        </small>
      )}
    </form>
  );
}
