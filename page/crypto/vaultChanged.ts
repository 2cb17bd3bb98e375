// Window event after each write of the account item or one-time-code store;
// the account list rebuilds its rows on it.

export const VAULT_CHANGED_EVENT = "quillet:vault-changed";

export function notifyVaultChanged(): void {
  if (typeof window === "undefined") return;
  window.dispatchEvent(new Event(VAULT_CHANGED_EVENT));
}
