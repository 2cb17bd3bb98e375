// "改归类": names the site an entry is grouped under; empty returns it to recognition.
import { useEffect, useId, useRef, useState } from "react";
import { SITE_OVERRIDE_MAX } from "./listActions";

export interface SiteOverrideFormProps {
  initial: string;
  suggestions: readonly string[];
  onCancel: () => void;
  onSave: (text: string) => void;
}

export function SiteOverrideForm({
  initial,
  suggestions,
  onCancel,
  onSave,
}: SiteOverrideFormProps) {
  const [text, setText] = useState(initial);
  const listId = useId();
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => inputRef.current?.focus(), []);
  return (
    <form
      className="account-override"
      aria-label="改归类"
      onSubmit={(event) => {
        event.preventDefault();
        onSave(text);
      }}
    >
      <label>
        <span>所属网站</span>
        <input
          ref={inputRef}
          value={text}
          maxLength={SITE_OVERRIDE_MAX}
          placeholder="例如：Google，不填就自动识别"
          list={listId}
          autoComplete="off"
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              event.stopPropagation();
              onCancel();
            }
          }}
        />
      </label>
      <datalist id={listId}>
        {suggestions.map((name) => (
          <option key={name} value={name} />
        ))}
      </datalist>
      <button type="button" className="btn secondary" onClick={onCancel}>
        取消
      </button>
      <button type="submit" className="btn primary">
        保存
      </button>
    </form>
  );
}
