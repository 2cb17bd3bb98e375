// The small buttons of an expanded panel item: copy, hold-to-reveal and the two-step delete.
import { useState, type ReactNode } from "react";
import { CopyIcon } from "../../../ui/components";
import type { HoldReveal } from "./useHoldReveal";

export interface CopyButtonProps {
  /** Accessible name, e.g. "复制用户名". */
  name: string;
  copied: boolean;
  onCopy(): void;
}

export function CopyButton({ name, copied, onCopy }: CopyButtonProps) {
  return (
    <button
      type="button"
      className="icon-button panel-copy"
      aria-label={name}
      title="复制"
      data-copied={copied ? "" : undefined}
      onClick={onCopy}
    >
      <CopyIcon copied={copied} />
    </button>
  );
}

export interface RevealButtonProps {
  /** Accessible name, e.g. "显示密码". */
  name: string;
  reveal: HoldReveal;
}

export function RevealButton({ name, reveal }: RevealButtonProps) {
  return (
    <button
      type="button"
      className="icon-button panel-reveal"
      aria-label={name}
      aria-pressed={reveal.revealed}
      title="按住显示"
      {...reveal.handlers}
    >
      <svg
        viewBox="0 0 24 24"
        fill="none"
        stroke="currentColor"
        strokeWidth={1.75}
        aria-hidden="true"
      >
        <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" strokeLinejoin="round" />
        <circle cx="12" cy="12" r="3" />
      </svg>
    </button>
  );
}

export interface ItemActionsProps {
  onEdit(): void;
  onDelete(): void;
  /** Buttons before "修改", e.g. "复制整段（英文）". */
  children?: ReactNode;
}

/** "修改" and "删除", which asks once more with "取消" and "确认删除". */
export function ItemActions({ onEdit, onDelete, children }: ItemActionsProps) {
  const [confirming, setConfirming] = useState(false);
  return (
    <div className="panel-actions">
      {children}
      <button type="button" className="btn secondary" onClick={onEdit}>
        修改
      </button>
      {confirming ? (
        <>
          <button type="button" className="btn ghost" onClick={() => setConfirming(false)}>
            取消
          </button>
          <button
            type="button"
            className="btn danger"
            onClick={() => {
              setConfirming(false);
              onDelete();
            }}
          >
            确认删除
          </button>
        </>
      ) : (
        <button type="button" className="btn danger ghost" onClick={() => setConfirming(true)}>
          删除
        </button>
      )}
    </div>
  );
}
