import { ACCOUNT_ITEM_LIMIT } from "../../../crypto/accountItemStore";
import { isQuotaError, saveMessages } from "../../../vault/saveMessages";
import { WRITES_CLOSED_MESSAGE } from "../../../storage/writeGate";

/** Store failures whose wording is meant for the user; anything else gets the generic text. */
const USER_MESSAGES = new Set([
  "最多保存 " + ACCOUNT_ITEM_LIMIT + " 条",
  "保险箱数据无法读取，数据没有改动",
  WRITES_CLOSED_MESSAGE,
]);

export function saveFailureText(failure: unknown): string {
  const message = failure instanceof Error ? failure.message : "";
  if (USER_MESSAGES.has(message)) return message;
  // A full disk says so, as a phrase's save does: the user can make room and save again.
  return isQuotaError(failure) ? saveMessages.storageFull : "保存失败，请重试";
}
