// The inline item editor: a form over the hub's working copy.
import { useEffect, useId, useLayoutEffect, useRef, type FormEvent, type ReactNode } from "react";
import { displaySnippetNumber } from "../../vault/numbering";
import { copyToClipboard } from "../../vault/clipboard";
import { trySave } from "../../vault/saveMessages";
import { compareTidy } from "../../vault/text";
import type { VaultItem } from "../../vault/types";
import {
  CHINESE_TEXT_ROWS,
  FOLDER_MAX_LENGTH,
  SUMMARY_LIMIT_NOTE,
  TEXT_AREA_ROWS,
  TITLE_MAX_LENGTH,
  USAGE_NOTE_ROWS,
  applyHighlight,
  beginAi,
  beginSave,
  buildSavePayload,
  canRunAi,
  canSubmit,
  failSave,
  finishAi,
  setDraftField,
  setDraftSummary,
  setDraftText,
  textHint,
  textToCopyAfterSave,
  undoAi,
  unwrapHighlight,
  wrapHighlight,
  type AiAction,
  type AiRunResult,
  type EditorDraft,
  type EditorSavePayload,
  type HighlightResult,
} from "./model";
import { useAutosize } from "./useAutosize";
import type { DraftUpdate } from "./useEditorSession";

export interface ItemEditorProps {
  /** Distinct per opening (EditorSession.id): the opening focus runs once per session. */
  sessionId: number;
  draft: EditorDraft;
  setDraft: DraftUpdate;
  /** The edited item as it was when the editor opened; absent for a new item. */
  item?: VaultItem;
  /** The kind's folder names. */
  folders: readonly string[];
  productGroupsOf: (product: string) => string[];
  /** The hub's saveEditorItem: commits, closes the editor and toasts; rejects on failure. */
  onSave: (payload: EditorSavePayload) => Promise<unknown>;
  onCancel: () => void;
  /** Existing items: close the editor and trash the item with undo. */
  onTrash?: (item: VaultItem) => void;
  /** The AI client's runAi. */
  runAi: (action: AiAction, text: string) => Promise<AiRunResult>;
  copyText?: (text: string) => Promise<void>;
  didCopy?: () => void;
}

let focusedSession = 0;

function bridgeDidCopy(): void {
  try {
    globalThis.quilletDesktop?.didCopy?.();
  } catch {
    // The shell's reaction to a copy is best effort.
  }
}

const keepFocus = (event: { preventDefault: () => void }) => event.preventDefault();

function Field({ label, note, children }: { label: string; note?: string; children: ReactNode }) {
  return (
    <label className="editor-field">
      <span>
        {label}
        {note && <small className="editor-field-note">{note}</small>}
      </span>
      {children}
    </label>
  );
}

export function ItemEditor({
  sessionId,
  draft,
  setDraft,
  item,
  folders,
  productGroupsOf,
  onSave,
  onCancel,
  onTrash,
  runAi,
  copyText = copyToClipboard,
  didCopy = bridgeDidCopy,
}: ItemEditorProps) {
  const sectionRef = useRef<HTMLElement>(null);
  const titleRef = useRef<HTMLInputElement>(null);
  const textRef = useRef<HTMLTextAreaElement>(null);
  const chineseRef = useRef<HTMLTextAreaElement>(null);
  const savingRef = useRef(false);
  const draftRef = useRef(draft);
  draftRef.current = draft;
  const folderListId = useId();

  const note = draft.kind === "secret";
  const snippet = !note;
  const structured = snippet && draft.hasSnippetData;
  const existing = draft.itemId !== null;
  const noun = note ? "账号" : "话术";

  useAutosize(textRef, draft.text, snippet);
  useAutosize(chineseRef, draft.chineseText, snippet);

  useLayoutEffect(() => {
    if (focusedSession === sessionId) return;
    focusedSession = sessionId;
    titleRef.current?.focus();
    titleRef.current?.select();
    sectionRef.current?.scrollIntoView({ block: "nearest" });
  }, [sessionId]);

  const cancelRef = useRef(onCancel);
  cancelRef.current = onCancel;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.isComposing || savingRef.current) return;
      event.preventDefault();
      cancelRef.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const submit = async (copyAfterSave: boolean) => {
    if (savingRef.current) return;
    const started = beginSave(draftRef.current, copyAfterSave);
    if (!started) return;
    savingRef.current = true;
    setDraft(() => started);
    const payload = buildSavePayload(started, item, { productGroupsOf });
    const result = await trySave(() => onSave(payload));
    savingRef.current = false;
    if (!result.saved) {
      setDraft((current) => failSave(current, result.error));
      return;
    }
    const text = textToCopyAfterSave(started);
    if (text === null) return;
    try {
      await copyText(text);
      didCopy();
    } catch {
      // A failed clipboard write is not reported.
    }
  };

  // Read the value before queueing the update: React clears the event's target afterwards.
  const setField = (field: Parameters<typeof setDraftField>[1], value: string) =>
    setDraft((d) => setDraftField(d, field, value));

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void submit(false);
  };

  const highlight = (change: (text: string, start: number, end: number) => HighlightResult) => {
    const area = textRef.current;
    if (!area) return;
    const result = change(area.value, area.selectionStart, area.selectionEnd);
    setDraft((current) => applyHighlight(current, result));
    if (!result.ok) return;
    requestAnimationFrame(() => {
      area.focus();
      area.setSelectionRange(result.selectionStart, result.selectionEnd);
    });
  };

  const ai = async (action: AiAction) => {
    const current = draftRef.current;
    const started = beginAi(current, action);
    if (!started) return;
    const sent = current.text;
    setDraft(() => started);
    let result: AiRunResult;
    try {
      result = await runAi(action, sent);
    } catch (error) {
      result = { text: "", error: error instanceof Error ? error.message : String(error) };
    }
    setDraft((latest) => finishAi(latest, action, sent, result, compareTidy));
  };

  const label = existing ? "编辑 " + (item?.label ?? draft.title) : note ? "添加账号" : "添加话术";
  const headHint = note
    ? "加密保存在这台电脑上"
    : structured
      ? "中英文和使用规则一起加密保存"
      : "小提示只给自己看；内容可用 AI 润色或整理";
  const submittable = canSubmit(draft);
  const saveLabel = draft.saving ? "正在保存…" : "保存";

  return (
    <section ref={sectionRef} aria-label={label}>
      <form className="inline-editor" onSubmit={onSubmit} noValidate>
        <div className="editor-head">
          <strong>{(existing ? "编辑" : "新增") + noun}</strong>
          {snippet && existing && item?.snippetNumber && (
            <span className="editor-snippet-number">
              {displaySnippetNumber(item.snippetNumber)}
            </span>
          )}
          <span className="editor-hint">{headHint}</span>
        </div>
        <div className="editor-row">
          <Field label={structured ? "具体场景" : "标题"}>
            <input
              ref={titleRef}
              className="soft-input"
              value={draft.title}
              maxLength={TITLE_MAX_LENGTH}
              placeholder={note ? "例如 常用地址" : "例如 售后夸赞"}
              onChange={(event) => setField("title", event.currentTarget.value)}
            />
          </Field>
          <Field label="目录 " note={note ? "可选择或手写" : "必选"}>
            {note ? (
              <>
                <input
                  className="soft-input"
                  value={draft.folder}
                  list={folderListId}
                  maxLength={FOLDER_MAX_LENGTH}
                  placeholder="未分类"
                  autoComplete="off"
                  onChange={(event) => setField("folder", event.currentTarget.value)}
                />
                <datalist id={folderListId}>
                  {folders.map((folder) => (
                    <option key={folder} value={folder} />
                  ))}
                </datalist>
              </>
            ) : (
              <select
                className="folder-select"
                value={draft.folder}
                required
                onChange={(event) => setField("folder", event.currentTarget.value)}
              >
                {draft.folder === "" && <option value="" disabled />}
                {folders.map((folder) => (
                  <option key={folder} value={folder}>
                    {folder}
                  </option>
                ))}
              </select>
            )}
          </Field>
        </div>
        <Field label={note ? "备注内容" : "话术内容"}>
          <textarea
            ref={textRef}
            className={snippet ? "soft-textarea autosize" : "soft-textarea"}
            rows={TEXT_AREA_ROWS}
            value={draft.text}
            placeholder={note ? "输入要保存的备注内容" : "输入需要反复使用的话术"}
            onChange={(event) => {
              const text = event.currentTarget.value;
              setDraft((d) => setDraftText(d, text));
            }}
          />
        </Field>
        {snippet && (
          <>
            <div className="editor-tools">
              <button
                type="button"
                className="segment-toggle"
                title="先选中一段文字，再点这里：复制时它会变成可以填写的高亮块"
                onMouseDown={keepFocus}
                onClick={() => highlight(wrapHighlight)}
              >
                设为高亮
              </button>
              <button
                type="button"
                className="segment-toggle"
                title="光标放在高亮块里，再点这里"
                onMouseDown={keepFocus}
                onClick={() => highlight(unwrapHighlight)}
              >
                取消高亮
              </button>
              <button
                type="button"
                className="segment-toggle"
                disabled={!canRunAi(draft)}
                onClick={() => void ai("polish")}
              >
                {draft.ai === "polish" ? "润色中…" : "AI 润色"}
              </button>
              <button
                type="button"
                className="segment-toggle"
                disabled={!canRunAi(draft)}
                onClick={() => void ai("organize")}
              >
                {draft.ai === "organize" ? "整理中…" : "AI 整理"}
              </button>
              {draft.aiUndo !== null && (
                <button
                  type="button"
                  className="segment-toggle"
                  onClick={() => setDraft((d) => undoAi(d))}
                >
                  撤销
                </button>
              )}
            </div>
            <p
              className={draft.hintError !== "" ? "editor-hint error" : "editor-hint"}
              aria-live="polite"
            >
              {textHint(draft)}
            </p>
            <Field label="中文翻译 " note="可选，自己写，不会被自动改">
              <textarea
                ref={chineseRef}
                className="soft-textarea autosize"
                rows={CHINESE_TEXT_ROWS}
                value={draft.chineseText}
                placeholder="复制时点「中文」就会复制这里的内容"
                onChange={(event) => setField("chineseText", event.currentTarget.value)}
              />
            </Field>
            {draft.aiNotice !== "" && (
              <p className="editor-hint editor-ai-notice" role="status">
                {draft.aiNotice}
              </p>
            )}
            <Field
              label={structured ? "核心动作" : "小提示"}
              note={structured ? undefined : SUMMARY_LIMIT_NOTE}
            >
              <span className="summary-control">
                <input
                  className="soft-input"
                  value={draft.summary}
                  placeholder={structured ? "例如 发送睫毛报价" : "例如 售后夸赞时用"}
                  onChange={(event) => {
                    const summary = event.currentTarget.value;
                    setDraft((d) => setDraftSummary(d, summary));
                  }}
                />
              </span>
            </Field>
            {structured && (
              <details className="structured-details">
                <summary>使用规则</summary>
                <Field label="产品 / 业务">
                  <input
                    className="soft-input"
                    value={draft.product}
                    onChange={(event) => setField("product", event.currentTarget.value)}
                  />
                </Field>
                <Field label="使用备注">
                  <textarea
                    className="soft-textarea"
                    rows={USAGE_NOTE_ROWS}
                    value={draft.usageNote}
                    onChange={(event) => setField("usageNote", event.currentTarget.value)}
                  />
                </Field>
              </details>
            )}
          </>
        )}
        {draft.saveError !== "" && (
          <p className="editor-error" role="alert">
            {draft.saveError}
          </p>
        )}
        <div className="editor-actions">
          {existing && item && onTrash ? (
            <button type="button" className="btn danger ghost" onClick={() => onTrash(item)}>
              移到回收站
            </button>
          ) : (
            <span />
          )}
          <button type="button" className="btn ghost" disabled={draft.saving} onClick={onCancel}>
            取消
          </button>
          <button
            type="submit"
            className={structured ? "btn primary" : "btn secondary"}
            disabled={!submittable}
          >
            {saveLabel}
          </button>
          {!draft.hasSnippetData && (
            <button
              type="button"
              className="btn primary"
              disabled={!submittable}
              onClick={() => void submit(true)}
            >
              {draft.saving ? "正在保存…" : "保存并复制"}
            </button>
          )}
        </div>
      </form>
    </section>
  );
}
