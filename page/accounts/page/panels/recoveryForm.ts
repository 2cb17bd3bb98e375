// The recovery-code form: its draft, checks, the record it saves and the site its badge shows.
import { cutCodePoints } from "../../../vault/text";
import { clipName } from "../../names";
import { recognizeSite } from "../../sites";
import type { RecoveryCodesEntry, SiteInfo } from "../../types";
import { checkRecoveryCodes, parseRecoveryCodes } from "../recoveryCodes";
import type { FieldMessages } from "./useFormDraft";

export const RECOVERY_SITE_MAX = 60;
export const RECOVERY_NOTE_MAX = 200;

export interface RecoveryDraft {
  name: string;
  site: string;
  /** The codes as one text. */
  codes: string;
  note: string;
}

export function recoveryDraftOf(record?: RecoveryCodesEntry): RecoveryDraft {
  return {
    name: record?.name ?? "",
    site: record?.site ?? "",
    codes: (record?.codes ?? []).join("\n"),
    note: record?.note ?? "",
  };
}

export function checkRecoveryForm(draft: RecoveryDraft): FieldMessages {
  const messages: FieldMessages = {};
  const codes = parseRecoveryCodes(draft.codes);
  if (draft.name.trim() === "") messages.name = "请填写名称";
  // The shared check stops at the name; with any name it tells what is wrong with the codes.
  const codesProblem = checkRecoveryCodes("-", codes);
  if (codesProblem !== "") messages.codes = codesProblem;
  return messages;
}

export function recoveryRecordOf(
  draft: RecoveryDraft,
  earlier: RecoveryCodesEntry | undefined,
  now: number,
  newId: () => string,
): RecoveryCodesEntry {
  return {
    ...earlier,
    type: "recovery",
    id: earlier?.id ?? newId(),
    name: clipName(draft.name),
    site: cutCodePoints(draft.site.trim(), RECOVERY_SITE_MAX),
    codes: parseRecoveryCodes(draft.codes),
    note: cutCodePoints(draft.note.trim(), RECOVERY_NOTE_MAX),
    createdAt: earlier?.createdAt ?? now,
    updatedAt: now,
  };
}

const HOST_START = /^[a-z0-9-]+(\.[a-z0-9-]+)+/i;

/** A site text that starts like a host name is read as an address, anything else as a name. */
export function recoverySite(entry: Pick<RecoveryCodesEntry, "site" | "name">): SiteInfo {
  const site = entry.site.trim();
  if (HOST_START.test(site)) return recognizeSite({ url: site, name: entry.name });
  return recognizeSite({ name: site || entry.name });
}
