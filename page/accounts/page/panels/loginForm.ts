// The login form: its draft, checks, warnings and the record it saves.
import { clipName } from "../../names";
import { isValidSiteUrl, withScheme } from "../../sites";
import { totpLabel, type TotpAccount } from "../../totp";
import type { LoginEntry } from "../../types";
import { reusedPasswordText } from "../listView";
import type { FieldMessages } from "./useFormDraft";

export interface LoginDraft {
  name: string;
  url: string;
  username: string;
  password: string;
  /** The linked one-time-code account; empty for none. */
  totpId: string;
  note: string;
}

export function loginDraftOf(record?: LoginEntry): LoginDraft {
  return {
    name: record?.name ?? "",
    url: record?.url ?? "",
    username: record?.username ?? "",
    password: record?.password ?? "",
    totpId: record?.totpId ?? "",
    note: record?.note ?? "",
  };
}

export function checkLogin(draft: LoginDraft): FieldMessages {
  const messages: FieldMessages = {};
  if (draft.name.trim() === "") messages.name = "请填写名称";
  if (draft.url.trim() !== "" && !isValidSiteUrl(draft.url)) messages.url = "网址格式不对";
  if (draft.username.trim() === "") messages.username = "请填写用户名或邮箱";
  if (draft.password === "") messages.password = "请填写密码";
  return messages;
}

/** Warnings about the typed password; they never block saving. */
export function passwordWarnings(
  password: string,
  logins: readonly LoginEntry[],
  editingId: string | undefined,
): string[] {
  if (password === "") return [];
  const warnings: string[] = [];
  if (password !== password.trim()) warnings.push("密码开头或结尾有空格，确认是对的吗？");
  const others = logins
    .filter((login) => login.id !== editingId && login.password === password)
    .map((login) => login.name);
  const reused = reusedPasswordText(others);
  if (reused !== "") warnings.push(reused);
  return warnings;
}

/** The record to store: the earlier record's other fields are kept. */
export function loginRecordOf(
  draft: LoginDraft,
  earlier: LoginEntry | undefined,
  now: number,
  newId: () => string,
): LoginEntry {
  const record: LoginEntry = {
    ...earlier,
    type: "login",
    id: earlier?.id ?? newId(),
    name: clipName(draft.name),
    url: withScheme(draft.url),
    username: draft.username.trim(),
    password: draft.password,
    note: draft.note.trim(),
    createdAt: earlier?.createdAt ?? now,
    updatedAt: now,
  };
  if (draft.totpId === "") delete record.totpId;
  else record.totpId = draft.totpId;
  return record;
}

/** A one-time-code account as the link choice names it. */
export function totpChoiceLabel(account: Pick<TotpAccount, "issuer" | "name">): string {
  const title = totpLabel(account);
  return account.issuer && account.name ? title + " · " + account.name : title;
}
