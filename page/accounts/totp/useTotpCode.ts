import { useEffect, useRef, useState } from "react";
import type { TotpAccount } from "./account";
import { PeriodCode } from "./periodCode";

/** The account's code for the period of now, or undefined until it is ready. */
export function useTotpCode(account: TotpAccount, now: number): string | undefined {
  const [code, setCode] = useState<string | undefined>(undefined);
  const source = useRef<PeriodCode | null>(null);
  useEffect(() => {
    const periodCode = new PeriodCode(setCode);
    source.current = periodCode;
    return () => {
      periodCode.dispose();
      source.current = null;
    };
  }, []);
  useEffect(() => {
    source.current?.update(account, now);
  }, [account, now]);
  return code;
}
