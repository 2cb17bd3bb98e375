import type { TotpAccount } from "./account";
import { totpCode, totpCounter } from "./code";

type CodeParams = Pick<TotpAccount, "secret" | "digits" | "period" | "algorithm">;
type Compute = (account: CodeParams, time: number) => Promise<string>;

/**
 * Keeps the code of the current period: computes it once when the period (or the account)
 * changes and drops results that arrive after the row moved on or went away.
 */
export class PeriodCode {
  private current = "";

  constructor(
    private readonly onCode: (code: string | undefined) => void,
    private readonly compute: Compute = totpCode,
  ) {}

  update(account: CodeParams, now: number): void {
    const counter = totpCounter(account.period, now);
    const key = [account.secret, account.digits, account.period, account.algorithm, counter].join(
      "|",
    );
    if (key === this.current) return;
    this.current = key;
    this.onCode(undefined);
    this.compute(account, counter * account.period * 1000).then(
      (code) => {
        if (this.current === key) this.onCode(code);
      },
      () => undefined,
    );
  }

  dispose(): void {
    this.current = "";
  }
}
