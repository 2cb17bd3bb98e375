// Time-based one-time codes: parsing, codes, QR reading and their views.
export { totpLabel, type TotpAccount, type TotpAlgorithm } from "./account";
export { decodeBase32, isBase32Secret, normalizeBase32 } from "./base32";
export { splitCode, totpCode, totpSecondsLeft } from "./code";
export { parseTotpInput, type ParsedTotp } from "./parse";
export { readQrOtpauth, type QrDetector } from "./qr";
export { useNow } from "./useNow";
export { TotpPanel, type TotpPanelProps } from "./TotpPanel";
export { TotpRow, type TotpRowProps } from "./TotpRow";
export { TotpRing, type TotpRingProps } from "./TotpRing";
export { LoginTotpField, type LoginTotpFieldProps } from "./LoginTotpField";
