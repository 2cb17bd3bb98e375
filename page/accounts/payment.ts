// Payment kinds, their field templates and the checks of a payment template.
import { lastFour } from "./names";
import type { PaymentEntry, PaymentKind } from "./types";

export const paymentKinds: readonly PaymentKind[] = ["bank", "paypal", "wise", "cnwallet", "other"];

const KIND_LABELS: Record<PaymentKind, string> = {
  bank: "银行电汇",
  paypal: "PayPal",
  wise: "Wise",
  cnwallet: "支付宝·微信",
  other: "其他",
};

export function paymentKindLabel(kind: string): string {
  return (KIND_LABELS as Record<string, string>)[kind] ?? "其他";
}

export interface PaymentFieldTemplate {
  key: string;
  label: string;
  english: string;
  required: boolean;
  placeholder?: string;
  multiline?: boolean;
}

const field = (
  key: string,
  label: string,
  english: string,
  required: boolean,
  extra: Partial<PaymentFieldTemplate> = {},
): PaymentFieldTemplate => ({ key, label, english, required, ...extra });

const CURRENCY = { placeholder: "例如 USD" };

export const paymentFieldTemplates: Record<PaymentKind, readonly PaymentFieldTemplate[]> = {
  bank: [
    field("holder", "收款人户名", "Beneficiary Name", true),
    field("bank", "银行名称", "Bank Name", true),
    field("account", "账号 / IBAN", "Account No. / IBAN", true),
    field("swift", "SWIFT / BIC", "SWIFT / BIC", true, { placeholder: "8 或 11 位" }),
    field("bankAddress", "银行地址", "Bank Address", false),
    field("currency", "币种", "Currency", false, CURRENCY),
    field("intermediary", "中转行", "Intermediary Bank", false),
  ],
  paypal: [field("email", "PayPal 邮箱", "PayPal Email", true)],
  wise: [
    field("holder", "收款人户名", "Account Holder", true),
    field("account", "账号 / IBAN", "Account No. / IBAN", true),
    field("routing", "Routing / SWIFT", "Routing No. / SWIFT", false),
    field("email", "Wise 邮箱", "Wise Email", false),
    field("currency", "币种", "Currency", false, CURRENCY),
  ],
  cnwallet: [
    field("holder", "姓名", "Name", false),
    field("account", "账号 / 手机号", "Account", true),
  ],
  other: [field("detail", "收款说明", "Payment Details", true, { multiline: true })],
};

/** The template of a kind; an unknown stored kind uses the free-text one. */
export function templateOf(kind: string): readonly PaymentFieldTemplate[] {
  return (
    (paymentFieldTemplates as Record<string, readonly PaymentFieldTemplate[]>)[kind] ??
    paymentFieldTemplates.other
  );
}

const IBAN_SHAPE = /^[A-Za-z]{2}[0-9]{2}[A-Za-z0-9]{8,30}$/;

export function looksLikeIban(text: string): boolean {
  return IBAN_SHAPE.test(text.replace(/\s+/g, ""));
}

export function isValidIban(text: string): boolean {
  const iban = text.replace(/\s+/g, "").toUpperCase();
  if (!IBAN_SHAPE.test(iban)) return false;
  const moved = iban.slice(4) + iban.slice(0, 4);
  let remainder = 0;
  for (const char of moved) {
    const digits = /[0-9]/.test(char) ? char : String(char.charCodeAt(0) - 55);
    for (const digit of digits) remainder = (remainder * 10 + Number(digit)) % 97;
  }
  return remainder === 1;
}

export function isValidSwift(text: string): boolean {
  return /^[A-Za-z]{6}[A-Za-z0-9]{2}([A-Za-z0-9]{3})?$/.test(text.replace(/\s+/g, ""));
}

export function isValidEmail(text: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/.test(text.trim());
}

export function normalizePaymentFields(
  kind: string,
  fields: Record<string, string | undefined>,
): Record<string, string> {
  const result: Record<string, string> = {};
  for (const template of templateOf(kind)) {
    let value = (fields[template.key] ?? "").trim();
    if (!template.multiline) value = value.replace(/[ \t]*(\r\n|\r|\n)[ \t]*/g, " ");
    if (template.key === "swift" || template.key === "email" || template.key === "routing") {
      value = value.replace(/\s+/g, "");
    }
    if (template.key === "swift" || template.key === "currency") value = value.toUpperCase();
    if (template.key === "account" && (kind === "bank" || kind === "wise")) {
      value = value.replace(/\s+/g, "");
      if (looksLikeIban(value)) value = value.toUpperCase();
    }
    result[template.key] = value;
  }
  return result;
}

/** Field key ("name" for the name) to the message to show; empty when the template is fine. */
export function validatePayment(
  kind: string,
  name: string,
  fields: Record<string, string>,
): Record<string, string> {
  const errors: Record<string, string> = {};
  if (name.trim() === "") errors.name = "请填写名称";
  for (const template of templateOf(kind)) {
    const value = fields[template.key] ?? "";
    if (template.required && value.trim() === "") {
      errors[template.key] = "请填写" + template.label;
    } else if (value.length > 300) {
      errors[template.key] = template.label + "太长，最多 300 个字";
    }
  }
  const account = fields.account ?? "";
  if ((kind === "bank" || kind === "wise") && !errors.account) {
    if (looksLikeIban(account) && !isValidIban(account)) {
      errors.account = "IBAN 校验没通过，请对照原件再看一遍";
    }
  }
  const swift = fields.swift ?? "";
  if (kind === "bank" && swift !== "" && !errors.swift && !isValidSwift(swift)) {
    errors.swift = "SWIFT / BIC 应是 8 或 11 位字母和数字";
  }
  const email = fields.email ?? "";
  if (email !== "" && !errors.email && !isValidEmail(email)) errors.email = "邮箱格式不对";
  return errors;
}

export function paymentEnglishBlock(entry: Pick<PaymentEntry, "kind" | "fields">): string {
  const lines: string[] = [];
  for (const template of templateOf(entry.kind)) {
    const value = (entry.fields[template.key] ?? "").trim();
    if (value === "") continue;
    lines.push(
      template.multiline ? template.english + ":\n" + value : template.english + ": " + value,
    );
  }
  return lines.join("\n");
}

export function paymentHint(entry: Pick<PaymentEntry, "kind" | "fields">): string {
  const label = paymentKindLabel(entry.kind);
  const account = (entry.fields.account ?? "").trim();
  if (account !== "") return label + " · 尾号 " + lastFour(account);
  const email = (entry.fields.email ?? "").trim();
  if (email !== "") return label + " · " + email;
  return label;
}

export function groupByFour(text: string): string {
  return text
    .replace(/\s+/g, "")
    .replace(/(.{4})/g, "$1 ")
    .trim();
}
