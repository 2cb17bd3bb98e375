import type { AccountTab } from "./types";

export const accountTabs: readonly AccountTab[] = [
  "login",
  "payment",
  "apikey",
  "totp",
  "recovery",
  "other",
];

export const accountTabLabels: Record<AccountTab, string> = {
  login: "登录",
  payment: "收款信息",
  apikey: "API 密钥",
  totp: "验证码",
  recovery: "恢复码",
  other: "其他",
};

export const accountTabShortLabels: Record<AccountTab, string> = {
  login: "登录",
  payment: "收款",
  apikey: "API",
  totp: "验证码",
  recovery: "恢复",
  other: "其他",
};
