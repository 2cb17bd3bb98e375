// Outside commands over the built page, through a stand-in bridge that keeps the page's
// automation callback and records every answer.
import { beforeAll, describe, expect, it } from "vitest";
import { openVaultEnvelope, type SecureBackupFile } from "../../page/backup";
import { buildVault } from "../../page/vault/document";
import { sampleItems } from "../fixtures/sample-items";
import { desktopStubScript, type StubbedWindow } from "./desktopStub";
import { nextFrames, useBrowser, type Page } from "./harness";
import { sealSeed, seedScript, type Seed } from "./seed";

const e2e = useBrowser();
let seed: Seed;

beforeAll(async () => {
  const items = [
    ...sampleItems,
    { id: "note-1", kind: "secret" as const, label: "Token", secret: "s3cret-value" },
  ];
  seed = await sealSeed(buildVault(items, undefined));
});

/** Offers only the automation members, and notes whether the window frame was shown at each call. */
const stubDesktop = desktopStubScript({
  platform: "win32",
  members: ["onAutomationCommand", "automationReady", "respondAutomationCommand"],
  watch: ".app-shell",
});

async function openPage(): Promise<Page> {
  const { page } = await e2e.openApp({
    reducedMotion: "reduce",
    initScript: [seedScript(seed), stubDesktop],
  });
  await page.locator(".app-shell").waitFor();
  await nextFrames(page);
  return page;
}

const shortNames: Record<string, string> = {
  onAutomationCommand: "subscribe",
  automationReady: "ready",
  respondAutomationCommand: "respond",
};
/** The automation calls in order, each as [short name, frame shown, ...arguments]. */
const log = (page: Page) =>
  page.evaluate((names) => {
    const stub = window as unknown as StubbedWindow;
    return stub.__calls.map(([name, ...args], index) =>
      name === "respondAutomationCommand"
        ? [names[name], ...args]
        : [names[name] ?? name, stub.__present[index], ...args],
    );
  }, shortNames);
const send = (page: Page, requestId: string, command: unknown) =>
  page.evaluate(
    ([id, value]) =>
      (window as unknown as StubbedWindow).__fire("automation-command", {
        requestId: id,
        command: value,
      }),
    [requestId, command] as const,
  );
const answers = async (page: Page) =>
  (await log(page)).filter((entry) => entry[0] === "respond").map((entry) => entry.slice(1));
const toastText = (page: Page) =>
  page.evaluate(() => {
    const spans = document.querySelectorAll(".toast-host .toast-text > span");
    return spans.length === 1 ? (spans[0]!.textContent ?? "") : spans.length === 0 ? "" : "…";
  });

describe("automation over the built page", () => {
  it("listens once the vault is open, answers each request once, and toasts changes", async () => {
    const page = await openPage();
    await expect
      .poll(() => log(page))
      .toEqual([
        ["subscribe", true],
        ["ready", true],
      ]);

    await send(page, "1", { action: "add", title: "From outside", content: "Hello there" });
    await expect.poll(() => toastText(page)).toMatch(/^外部任务已新增 QL-\d{4,}$/);
    const [[id, added]] = await answers(page);
    expect(id).toBe("1");
    const number = (added as { item: { number: string } }).item.number;
    await expect.poll(() => page.getByText("From outside").count()).toBeGreaterThan(0);

    await send(page, "2", { action: "delete", number });
    await send(page, "3", { action: "get", number });
    await expect.poll(async () => (await answers(page)).length).toBe(3);
    await expect.poll(() => toastText(page)).toBe("外部修改失败");
    expect(await page.locator(".toast-host .toast.error").count()).toBe(1);
    const [, [, refused], [, got]] = await answers(page);
    expect(refused).toEqual({
      ok: false,
      error: { code: "CONFIRM_REQUIRED", message: "请确认删除后再执行" },
    });
    expect(got).toMatchObject({
      ok: true,
      action: "get",
      item: { number, content: "Hello there" },
    });

    await page.reload();
    await page.locator(".app-shell").waitFor();
    await expect.poll(async () => (await log(page)).filter((e) => e[0] === "ready").length).toBe(1);
    await send(page, "4", { action: "list", query: "from outside" });
    await expect.poll(async () => (await answers(page)).length).toBe(1);
    const [[, listed]] = await answers(page);
    expect(listed).toMatchObject({ ok: true, items: [{ number, title: "From outside" }] });
  });

  it("exports the notes under the given password", async () => {
    const page = await openPage();
    await expect.poll(async () => (await log(page)).length).toBe(2);
    await send(page, "e", { action: "secret-export", password: "outside-pass", confirmed: true });
    await expect.poll(async () => (await answers(page)).length, { timeout: 20_000 }).toBe(1);
    const [[, response]] = await answers(page);
    const { backup, secretCount } = response as { backup: SecureBackupFile; secretCount: number };
    expect(secretCount).toBeGreaterThan(0);
    expect(backup).toMatchObject({ format: "quillet-secure-backup", version: 3, scope: "secret" });
    const opened = await openVaultEnvelope(backup.envelope, "outside-pass");
    expect(opened.items).toHaveLength(secretCount);
    expect(opened.items.map((item) => item.label)).toContain("Token");
    await expect.poll(() => toastText(page)).toBe("账号加密备份已生成");
  });
});
