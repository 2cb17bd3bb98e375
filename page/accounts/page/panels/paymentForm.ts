// The payment form's draft, the record it saves, and the fields an expanded entry shows.
import { clipName } from "../../names";
import { groupByFour, looksLikeIban, normalizePaymentFields, templateOf } from "../../payment";
import type { PaymentEntry, PaymentKind } from "../../types";

/** The panel's add button is disabled from this many live payment entries on. */
export const PAYMENT_PANEL_LIMIT = 50;

export interface PaymentDraft {
  kind: PaymentKind | string;
  name: string;
  /** Texts by field key; kept across kind switches. */
  fields: Record<string, string>;
}

export function paymentDraftOf(record?: PaymentEntry): PaymentDraft {
  return {
    kind: record?.kind ?? "bank",
    name: record?.name ?? "",
    fields: { ...record?.fields },
  };
}

export function paymentRecordOf(
  draft: PaymentDraft,
  earlier: PaymentEntry | undefined,
  now: number,
  newId: () => string,
): PaymentEntry {
  return {
    ...earlier,
    type: "payment",
    id: earlier?.id ?? newId(),
    kind: draft.kind,
    name: clipName(draft.name),
    fields: normalizePaymentFields(draft.kind, draft.fields),
    createdAt: earlier?.createdAt ?? now,
    updatedAt: now,
  };
}

export interface ShownPaymentField {
  key: string;
  label: string;
  /** As shown: an IBAN-shaped account in groups of four. */
  text: string;
  /** As copied. */
  copy: string;
}

export function shownPaymentFields(
  entry: Pick<PaymentEntry, "kind" | "fields">,
): ShownPaymentField[] {
  const shown: ShownPaymentField[] = [];
  for (const template of templateOf(entry.kind)) {
    const value = (entry.fields[template.key] ?? "").trim();
    if (value === "") continue;
    if (template.key === "account" && looksLikeIban(value)) {
      shown.push({
        key: template.key,
        label: template.label,
        text: groupByFour(value),
        copy: value.replace(/\s+/g, ""),
      });
    } else {
      shown.push({ key: template.key, label: template.label, text: value, copy: value });
    }
  }
  return shown;
}
