// The account password in the real window: switched on from the settings' data tab, the
// account page asked for (its lock screen or the open page), and opened with a password.
import { WAIT_MS } from "./deadlines";
import type { ElementRef, EngineSession } from "./support-engine";

/** The text field whose aria-label, or whose label's caption, is `label`. */
export const inputLabelled = (session: EngineSession, label: string) =>
  session.elementBy(
    `the field ${label}`,
    "return document.querySelector(`input[aria-label='${arguments[0]}']`) ||" +
      " [...document.querySelectorAll('label')].find((l) => l.querySelector('span')?.textContent === arguments[0])" +
      "?.querySelector('input') || null;",
    [label],
  );

export async function openDataTab(session: EngineSession): Promise<void> {
  await session.click(await session.button("设置", ".sidebar"));
  const tab = await session.elementBy(
    "the tab 数据",
    "return [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === '数据') || null;",
  );
  await session.click(tab);
}

// Clicks the account kind until the page shows (a click while the window settles is lost).
const CHOOSE_ACCOUNTS =
  "const kind = [...document.querySelectorAll('.kind-switch button')]" +
  "  .find((b) => b.textContent.trim() === '账号');" +
  "if (kind && kind.getAttribute('aria-pressed') !== 'true'" +
  "  && kind.getAttribute('aria-checked') !== 'true') kind.click();";

/** The lock screen's password field, the account page asked for until it shows. */
export function lockScreen(session: EngineSession): Promise<ElementRef> {
  return session.elementBy(
    "the lock screen",
    "const field = document.querySelector('.account-lock input[type=password]');" +
      "if (field) return field;" +
      CHOOSE_ACCOUNTS +
      "return null;",
  );
}

/** What the account page shows once asked for: its lock screen, or the page itself. */
export function accountArea(session: EngineSession): Promise<"locked" | "open"> {
  return session.waitFor(
    "the account page",
    "if (document.querySelector('.account-lock input[type=password]')) return 'locked';" +
      "const add = [...document.querySelectorAll('button')]" +
      "  .find((b) => b.textContent.trim() === '新增条目' || b.getAttribute('aria-label') === '新增条目');" +
      "if (add) return 'open';" +
      CHOOSE_ACCOUNTS +
      "return null;",
  );
}

/** Opens the lock screen with `password`; "" once it opened, else the screen's message. */
export async function unlockAccounts(session: EngineSession, password: string): Promise<string> {
  await session.type(await lockScreen(session), password);
  await session.click(await session.button("打开", ".account-lock-form"));
  return session
    .waitFor<string>(
      "the lock screen to open or refuse",
      "if (!document.querySelector('.account-lock')) return 'opened';" +
        "return document.querySelector('.account-lock-error')?.textContent || null;",
      WAIT_MS,
    )
    .then((outcome) => (outcome === "opened" ? "" : outcome));
}

/**
 * Switches the account password on from the settings' data tab, confirms the recovery code as
 * saved and closes the dialog again.
 */
export async function switchPasswordOn(session: EngineSession, password: string): Promise<void> {
  await openDataTab(session);
  await session.click(await session.button("设置…", ".settings-dialog"));
  await session.type(await inputLabelled(session, "新密码（至少 8 位）"), password);
  await session.type(await inputLabelled(session, "再输入一次"), password);
  await session.click(await session.button("保存", ".account-lock-panel"));
  const saved = await session.waitFor<ElementRef>(
    "the recovery code",
    "return document.querySelector('.account-lock-settings input[type=checkbox]');",
    2 * WAIT_MS,
  );
  await session.click(saved);
  await session.click(await session.button("完成", ".account-lock-settings"));
  // The code counts as saved once its confirmation is stored and the code has left the panel;
  // the close is then pressed again while the dialog stays (a press while it settles is lost).
  await session.waitFor(
    "the recovery code confirmed",
    "return !document.querySelector('.account-lock-settings input[type=checkbox]');",
  );
  await session.waitFor(
    "the dialog closed",
    "const dialog = document.querySelector('.settings-dialog');" +
      "if (!dialog) return true;" +
      "dialog.querySelector('[aria-label=\"关闭设置\"]')?.click();" +
      "return null;",
  );
}
