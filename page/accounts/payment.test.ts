import { describe, expect, it } from "vitest";
import {
  groupByFour,
  isValidEmail,
  isValidIban,
  isValidSwift,
  looksLikeIban,
  normalizePaymentFields,
  paymentEnglishBlock,
  paymentHint,
  paymentKindLabel,
  validatePayment,
} from "./payment";

const bank = (fields: Record<string, string>) =>
  normalizePaymentFields("bank", {
    holder: "Example Trading Ltd",
    bank: "Example Bank",
    account: "GB82WEST12345698765432",
    swift: "DEUTDEFF",
    ...fields,
  });

describe("payment fields", () => {
  const cases: Array<
    [string, Record<string, string>, Record<string, string>, Record<string, string>]
  > = [
    [
      "a lower-case IBAN with spaces",
      { account: " gb82 west 1234 5698 7654 32 " },
      { account: "GB82WEST12345698765432" },
      {},
    ],
    [
      "an IBAN that fails the check",
      { account: "GB82WEST12345698765433" },
      {},
      { account: "IBAN 校验没通过，请对照原件再看一遍" },
    ],
    [
      "an account that is no IBAN",
      { account: "6222 0212 3456 7890 abc" },
      { account: "6222021234567890abc" },
      {},
    ],
    ["SWIFT of 8 and 3 in lower case", { swift: "deutdeff 500" }, { swift: "DEUTDEFF500" }, {}],
    ["SWIFT of 9", { swift: "DEUTDEFF5" }, {}, { swift: "SWIFT / BIC 应是 8 或 11 位字母和数字" }],
    ["a missing required field", { bank: "  " }, { bank: "" }, { bank: "请填写银行名称" }],
    [
      "a multi-line address and currency",
      { bankAddress: "1 Road \n  Town", currency: "usd" },
      { bankAddress: "1 Road Town", currency: "USD" },
      {},
    ],
    [
      "a field over 300",
      { intermediary: "x".repeat(301) },
      {},
      { intermediary: "中转行太长，最多 300 个字" },
    ],
  ];
  it.each(cases)("%s", (_, input, stored, errors) => {
    const fields = bank(input);
    expect(fields).toMatchObject(stored);
    expect(validatePayment("bank", "美元", fields)).toEqual(errors);
  });

  it("keeps template keys only, and line breaks of the free-text kind", () => {
    expect(normalizePaymentFields("other", { detail: " a \n b ", extra: "x" })).toEqual({
      detail: "a \n b",
    });
    expect(normalizePaymentFields("paypal", {})).toEqual({ email: "" });
    expect(
      normalizePaymentFields("wise", { routing: "026 009 593", account: "12 34" }),
    ).toMatchObject({
      routing: "026009593",
      account: "1234",
    });
  });

  it("checks the name and e-mail addresses", () => {
    expect(validatePayment("paypal", " ", { email: "me@example" })).toEqual({
      name: "请填写名称",
      email: "邮箱格式不对",
    });
    expect(validatePayment("paypal", "P", { email: "" })).toEqual({ email: "请填写PayPal 邮箱" });
    expect(validatePayment("cnwallet", "W", { holder: "", account: "138" })).toEqual({});
  });

  it.each([
    ["gb82 west 1234 5698 7654 32", true, true],
    ["DE89370400440532013000", true, true],
    ["DE89370400440532013001", true, false],
    ["1234567890", false, false],
  ])("IBAN %j: looks %s, valid %s", (text, looks, valid) => {
    expect(looksLikeIban(text)).toBe(looks);
    expect(isValidIban(text)).toBe(valid);
  });

  it("checks SWIFT and e-mail shapes", () => {
    expect([
      isValidSwift("DEUTDEFF"),
      isValidSwift("DEUTDEFF500"),
      isValidSwift("DEUT12FF"),
    ]).toEqual([true, true, false]);
    expect([isValidEmail(" a@b.cn "), isValidEmail("a@b.c"), isValidEmail("a b@c.de")]).toEqual([
      true,
      false,
      false,
    ]);
  });
});

describe("payment text", () => {
  it("copies the filled fields with their English labels", () => {
    const entry = { kind: "bank", fields: bank({ bankAddress: "", currency: "USD" }) };
    expect(paymentEnglishBlock(entry)).toBe(
      [
        "Beneficiary Name: Example Trading Ltd",
        "Bank Name: Example Bank",
        "Account No. / IBAN: GB82WEST12345698765432",
        "SWIFT / BIC: DEUTDEFF",
        "Currency: USD",
      ].join("\n"),
    );
    expect(paymentEnglishBlock({ kind: "other", fields: { detail: "line 1\nline 2" } })).toBe(
      "Payment Details:\nline 1\nline 2",
    );
  });

  it("hints the account's tail, else the e-mail, else the kind", () => {
    expect(paymentHint({ kind: "bank", fields: { account: "GB82WEST12345698765432" } })).toBe(
      "银行电汇 · 尾号 5432",
    );
    expect(paymentHint({ kind: "paypal", fields: { email: "a@b.cn" } })).toBe("PayPal · a@b.cn");
    expect(paymentHint({ kind: "future", fields: {} })).toBe("其他");
    expect(paymentKindLabel("cnwallet")).toBe("支付宝·微信");
    expect(groupByFour(" GB82 WEST12345698765432 ")).toBe("GB82 WEST 1234 5698 7654 32");
  });
});
