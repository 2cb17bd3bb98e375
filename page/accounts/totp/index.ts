// Time-based one-time codes: parsing, codes, QR reading and their views.
export { totpLabel, type TotpAccount } from "./account";
export { splitCode, totpCode } from "./code";
export { parseTotpInput } from "./parse";
export { readQrOtpauth } from "./qr";
export { TotpPanel } from "./TotpPanel";
export { LoginTotpField } from "./LoginTotpField";
