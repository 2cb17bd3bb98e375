// The screens shown before the vault is open: loading, and the start-up error.
import { VaultMark } from "../../ui/icons/VaultMark";

/** The same markup as the document's static placeholder, so the swap does not flicker. */
export function LoadingScreen() {
  return (
    <main className="loading-page">
      <VaultMark />
      <span>正在打开 Quillett…</span>
    </main>
  );
}

export function StartupErrorScreen({ reason }: { reason: string }) {
  return (
    <main className="start-error" role="alert">
      <VaultMark />
      <h1>Quillett 无法打开数据</h1>
      <p>{reason}</p>
      <button type="button" onClick={() => window.location.reload()}>
        重试
      </button>
    </main>
  );
}
