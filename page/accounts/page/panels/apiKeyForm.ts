// The API-key form: its draft, checks, the recognised service and the record it saves.
import { parseLocalDate } from "../../dates";
import { clipName } from "../../names";
import { catalogByApiKey, isValidSiteUrl, withScheme } from "../../sites";
import type { ApiKeyEntry } from "../../types";
import type { FieldMessages } from "./useFormDraft";

export interface ApiKeyDraft {
  name: string;
  key: string;
  service: string;
  secret: string;
  endpoint: string;
  expires: string;
}

export function apiKeyDraftOf(record?: ApiKeyEntry): ApiKeyDraft {
  return {
    name: record?.name ?? "",
    key: record?.key ?? "",
    service: record?.service ?? "",
    secret: record?.secret ?? "",
    endpoint: record?.endpoint ?? "",
    expires: record?.expires ?? "",
  };
}

/** The catalogue service whose key prefix the typed key starts with, or "". */
export function recognizedService(key: string): string {
  return catalogByApiKey(key)?.name ?? "";
}

export function checkApiKey(draft: ApiKeyDraft): FieldMessages {
  const messages: FieldMessages = {};
  const key = draft.key.trim();
  if (draft.name.trim() === "") messages.name = "请填写名称";
  if (key === "") messages.key = "请填写密钥";
  else if (/\s/.test(key)) messages.key = "密钥中间不能有空格，请检查有没有多复制了别的内容";
  if (/\s/.test(draft.secret.trim())) messages.secret = "Secret 中间不能有空格";
  if (draft.endpoint.trim() !== "" && !isValidSiteUrl(draft.endpoint))
    messages.endpoint = "接口地址格式不对";
  if (draft.expires !== "" && parseLocalDate(draft.expires) === undefined)
    messages.expires = "日期格式应是 年-月-日";
  return messages;
}

export function apiKeyRecordOf(
  draft: ApiKeyDraft,
  earlier: ApiKeyEntry | undefined,
  now: number,
  newId: () => string,
): ApiKeyEntry {
  return {
    ...earlier,
    type: "apikey",
    id: earlier?.id ?? newId(),
    name: clipName(draft.name),
    service: draft.service.trim() || recognizedService(draft.key),
    key: draft.key.trim(),
    secret: draft.secret.trim(),
    endpoint: withScheme(draft.endpoint),
    expires: draft.expires,
    createdAt: earlier?.createdAt ?? now,
    updatedAt: now,
  };
}
