// Applying an AI polish or organize result to the working copy.
import type { AiRunResult } from "../../../ai";
import type { AiAction, EditorDraft } from "./draft";
import { AI_DONE_NOTICE, AI_UNAVAILABLE_NOTICE } from "./limits";

export type { AiRunResult };

/** Verdict on a returned text against the text sent and the editor's text now. */
export type TidyVerdict =
  | { status: "stale" }
  | { status: "empty"; message: string }
  | { status: "unchanged"; message: string }
  | { status: "replaced"; text: string };

export type CompareTidy = (input: string, current: string, result: string) => TidyVerdict;

export function canRunAi(draft: EditorDraft): boolean {
  return draft.kind === "snippet" && draft.ai === "idle" && draft.text.trim() !== "";
}

/** The draft while the call runs, or null when it must not start. */
export function beginAi(draft: EditorDraft, action: AiAction): EditorDraft | null {
  if (!canRunAi(draft)) return null;
  return { ...draft, ai: action, aiNotice: "" };
}

/** `draft.text` is the editor's text now; `sent` is the text the call was made with. */
export function finishAi(
  draft: EditorDraft,
  action: AiAction,
  sent: string,
  result: AiRunResult,
  compare: CompareTidy,
): EditorDraft {
  const idle: EditorDraft = { ...draft, ai: "idle" };
  if (result.error) return { ...idle, aiNotice: result.error };
  if (result.unavailable) return { ...idle, aiNotice: AI_UNAVAILABLE_NOTICE };
  const verdict = compare(sent, draft.text, result.text);
  switch (verdict.status) {
    case "stale":
      return idle;
    case "empty":
    case "unchanged":
      return { ...idle, aiNotice: verdict.message };
    case "replaced":
      return { ...idle, text: verdict.text, aiUndo: sent, aiNotice: AI_DONE_NOTICE[action] };
  }
}

export function undoAi(draft: EditorDraft): EditorDraft {
  if (draft.aiUndo === null) return draft;
  return { ...draft, text: draft.aiUndo, aiUndo: null, aiNotice: "" };
}
