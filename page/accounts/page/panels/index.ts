// The account page's editor panels.
export type { AccountPanelProps } from "./types";
export { LoginPanel } from "./LoginPanel";
export { PaymentPanel } from "./PaymentPanel";
export { ApiKeyPanel } from "./ApiKeyPanel";
export { RecoveryCodesPanel } from "./RecoveryCodesPanel";
