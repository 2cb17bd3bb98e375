import { useEffect, useRef, useState } from "react";
import { VAULT_CHANGED_EVENT } from "../crypto/vaultChanged";
import { KEY_VAULT_SAMPLES } from "../storage/storageKeys";
import { loadAccountEntries, type AccountEntries } from "./entries";
import { addSamples } from "./samples";

export interface AccountEntriesState extends AccountEntries {
  error: string;
  /** False until the first read under the current key has ended. */
  read: boolean;
}

const EMPTY: AccountEntriesState = {
  entries: [],
  trashed: [],
  marks: {},
  skipped: 0,
  error: "",
  read: false,
};

/** Offers the samples once per install; a failure is retried at the next page load. */
async function offerSamples(keyText: string): Promise<void> {
  if (globalThis.localStorage.getItem(KEY_VAULT_SAMPLES) === "1") return;
  await addSamples(keyText).catch(() => undefined);
}

/**
 * The account list's rows while the account page is active and a key text is given; rebuilt on
 * every store write, when the key text changes and when the reload counter is raised.
 */
export function useAccountEntries(
  keyText: string | null | undefined,
  active: boolean,
  reloadCounter: number,
): AccountEntriesState {
  const [state, setState] = useState<AccountEntriesState>(EMPTY);
  const samplesOffered = useRef(false);

  useEffect(() => {
    if (!active || !keyText) {
      setState(EMPTY);
      return;
    }
    let live = true;
    let generation = 0;
    const load = async () => {
      const mine = ++generation;
      try {
        const result = await loadAccountEntries(keyText);
        if (live && mine === generation) setState({ ...result, error: "", read: true });
      } catch (error) {
        if (live && mine === generation) {
          setState({ ...EMPTY, error: (error as Error).message, read: true });
        }
      }
    };
    const start = async () => {
      if (!samplesOffered.current) {
        samplesOffered.current = true;
        await offerSamples(keyText);
      }
      if (live) await load();
    };
    void start();
    const onChange = () => void load();
    window.addEventListener(VAULT_CHANGED_EVENT, onChange);
    return () => {
      live = false;
      window.removeEventListener(VAULT_CHANGED_EVENT, onChange);
    };
  }, [keyText, active, reloadCounter]);

  return state;
}
