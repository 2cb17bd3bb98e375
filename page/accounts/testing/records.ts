// Well-formed stored records for tests, to vary one field at a time.
import type { TotpAccount } from "../totp/account";
import type { LoginEntry } from "../types";

export const wellFormedLogin: LoginEntry = {
  type: "login",
  id: "l1",
  name: "Shop",
  url: "",
  username: "me",
  password: "pw",
  note: "",
  createdAt: 1,
  updatedAt: 1,
};

export const wellFormedTotpAccount: TotpAccount = {
  id: "t1",
  issuer: "GitHub",
  name: "me",
  secret: "JBSWY3DPEHPK3PXP",
  digits: 6,
  period: 30,
  algorithm: "SHA1",
  createdAt: 1,
};
