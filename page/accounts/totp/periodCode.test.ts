import { describe, expect, it } from "vitest";
import { PeriodCode } from "./periodCode";

const account = { secret: "JBSWY3DPEHPK3PXP", digits: 6, period: 30, algorithm: "SHA1" as const };

function deferredCompute() {
  const calls: Array<{ time: number; resolve: (code: string) => void }> = [];
  const compute = (_: unknown, time: number) =>
    new Promise<string>((resolve) => calls.push({ time, resolve }));
  return { calls, compute };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("a row's code", () => {
  it("is computed once per period, for the period's start", async () => {
    const shown: Array<string | undefined> = [];
    const { calls, compute } = deferredCompute();
    const code = new PeriodCode((value) => shown.push(value), compute);
    for (let time = 30_000; time < 60_000; time += 250) code.update(account, time);
    expect(calls.map((call) => call.time)).toEqual([30_000]);
    calls[0].resolve("111111");
    await settle();
    code.update(account, 60_000);
    code.update({ ...account, digits: 8 }, 60_100);
    expect(calls.map((call) => call.time)).toEqual([30_000, 60_000, 60_000]);
    expect(shown).toEqual([undefined, "111111", undefined, undefined]);
  });

  it("drops a result that arrives after the period moved on or the row went away", async () => {
    const shown: Array<string | undefined> = [];
    const { calls, compute } = deferredCompute();
    const code = new PeriodCode((value) => shown.push(value), compute);
    code.update(account, 0);
    code.update(account, 30_000);
    calls[1].resolve("222222");
    calls[0].resolve("111111");
    await settle();
    expect(shown).toEqual([undefined, undefined, "222222"]);
    code.update(account, 60_000);
    code.dispose();
    calls[2].resolve("333333");
    await settle();
    expect(shown).toEqual([undefined, undefined, "222222", undefined]);
  });
});
