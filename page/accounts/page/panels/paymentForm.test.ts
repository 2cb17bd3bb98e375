import { describe, expect, it } from "vitest";
import type { PaymentEntry } from "../../types";
import { paymentDraftOf, paymentRecordOf, shownPaymentFields } from "./paymentForm";

const entry = (kind: string, fields: Record<string, string>): PaymentEntry => ({
  type: "payment",
  id: "p",
  kind,
  name: "n",
  fields,
  createdAt: 1,
  updatedAt: 2,
});

describe("payment entries", () => {
  it.each([
    [
      "bank IBAN",
      "bank",
      { account: "GB82WEST12345698765432" },
      "GB82 WEST 1234 5698 7654 32",
      "GB82WEST12345698765432",
    ],
    ["plain account", "bank", { account: "6222 0200 1234" }, "6222 0200 1234", "6222 0200 1234"],
    ["unknown kind's text", "crypto", { detail: "USDT TRC20" }, "USDT TRC20", "USDT TRC20"],
  ])("shows and copies %s", (_case, kind, fields, text, copy) => {
    expect(shownPaymentFields(entry(kind, fields))).toEqual([
      expect.objectContaining({ text, copy }),
    ]);
  });

  it("leaves out empty fields and keeps the template's order", () => {
    const shown = shownPaymentFields(entry("wise", { email: "a@b.co", holder: "H", routing: " " }));
    expect(shown.map((field) => field.label)).toEqual(["收款人户名", "Wise 邮箱"]);
  });

  it("saves only the kind's fields, keeping the earlier record's other fields", () => {
    const earlier = { ...entry("paypal", { email: "old@b.co" }), pinned: true };
    const draft = { ...paymentDraftOf(earlier), fields: { email: " new@b.co ", holder: "stale" } };
    expect(paymentRecordOf(draft, earlier, 9, () => "x")).toStrictEqual({
      ...earlier,
      fields: { email: "new@b.co" },
      updatedAt: 9,
    });
  });
});
