// What the page relies on from WebKitGTK itself, checked in the real window:
// a non-extractable key kept by IndexedDB across runs, and pointer capture
// while a row is dragged by its grip with the X server's own pointer.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { VaultItem } from "../../page/vault/types";
import { WAIT_MS } from "./deadlines";
import { makeHome, type AppHome } from "./harness";
import { endInstances, isMapped, until, windowOf } from "./support-app";
import {
  animationsSettled,
  centreOf,
  pageOpened,
  pointerDrag,
  seedVault,
  startEngineApp,
  storedVault,
  viewportOrigin,
  type EngineApp,
  type EngineSession,
} from "./support-engine";

interface StoredKey {
  record: string;
  type: string;
  extractable: boolean;
  algorithm: { name: string; length: number };
  usages: string[];
  /** The device key text opened with the stored key, as the page does. */
  deviceKey: string;
}

/** The wrapped record, the key object that IndexedDB gives back, and what the two open to. */
const readStoredKey = (session: EngineSession) =>
  session.execute<StoredKey>(
    "const record = localStorage.getItem('quillet.device-key.v1');" +
      "const { iv, ciphertext } = JSON.parse(record);" +
      "const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));" +
      "return new Promise((resolve, reject) => {" +
      "  const open = indexedDB.open('quillet-keys', 1);" +
      "  open.onerror = () => reject(open.error);" +
      "  open.onsuccess = () => {" +
      "    const get = open.result.transaction('keys').objectStore('keys').get('device-key-wrap');" +
      "    get.onerror = () => reject(get.error);" +
      "    get.onsuccess = () => resolve(get.result.key);" +
      "  };" +
      "}).then((key) => crypto.subtle.decrypt(" +
      "  { name: 'AES-GCM', iv: bytes(iv), additionalData: new TextEncoder().encode('quillet.device-key.v1') }," +
      "  key, bytes(ciphertext)).then((plain) => ({" +
      "    record," +
      "    type: Object.prototype.toString.call(key)," +
      "    extractable: key.extractable," +
      "    algorithm: { name: key.algorithm.name, length: key.algorithm.length }," +
      "    usages: [...key.usages].sort()," +
      "    deviceKey: new TextDecoder().decode(plain)," +
      "  })));",
  );

const rowTitles = (session: EngineSession) =>
  session.execute<string[]>(
    "return [...document.querySelectorAll('.native-row .row-title')].map((t) => t.textContent);",
  );

describe("the device key across runs", () => {
  const homes: AppHome[] = [];

  afterAll(async () => {
    for (const home of homes) await endInstances(home);
  });

  it("is opened again with the key IndexedDB kept, and the vault it opens holds what was added", async () => {
    const home = await makeHome();
    homes.push(home);
    const title = "Engine probe";
    const text = "Kept across restarts.";

    const first = await startEngineApp(home);
    let created: StoredKey;
    try {
      expect(await pageOpened(first.session)).toBe("full");
      created = await readStoredKey(first.session);
      expect(created).toMatchObject({
        type: "[object CryptoKey]",
        extractable: false,
        algorithm: { name: "AES-GCM", length: 256 },
        usages: ["decrypt", "encrypt"],
      });
      expect(created.deviceKey).toMatch(/^[A-Za-z0-9+/]{43}=$/);

      const { session } = first;
      await session.click(await session.button("新增", ".toolbar"));
      await session.type(await session.element(".inline-editor input.soft-input"), title);
      await session.type(await session.element(".inline-editor textarea"), text);
      await session.click(await session.button("保存", ".inline-editor"));
      await session.waitFor(
        "the new row",
        "return !document.querySelector('.inline-editor') &&" +
          " [...document.querySelectorAll('.native-row .row-title')].some((t) => t.textContent === arguments[0]);",
        WAIT_MS,
        [title],
      );
      const saved = await storedVault(session, created.deviceKey);
      expect(saved.items.map((item) => [item.label, item.secret])).toEqual([[title, text]]);

      // The program's own quit path, flush included.
      process.kill(first.pid, "SIGTERM");
      expect(await first.exitCode()).toBe(0);
    } finally {
      await first.close();
    }

    const second = await startEngineApp(home);
    try {
      expect(await pageOpened(second.session)).toBe("full");
      // Neither record was made again: the same wrapped text opens with the kept key.
      expect(await readStoredKey(second.session)).toEqual(created);
      expect(await rowTitles(second.session)).toEqual([title]);
    } finally {
      await second.close();
      await endInstances(home);
    }
  });
});

describe("dragging a row by its grip", () => {
  let home: AppHome;
  let app: EngineApp;
  let window: string;

  const items: VaultItem[] = ["Alpha", "Bravo", "Charlie"].map((label) => ({
    id: label.toLowerCase(),
    kind: "snippet",
    label,
    secret: `${label} text.`,
    folder: "询盘接待",
  }));

  beforeAll(async () => {
    home = await makeHome();
    app = await startEngineApp(home);
    window = await until("the main window", () => windowOf(app.pid));
    await until("the window shown", () => isMapped(window));
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  it("moves the row where it is dropped, with the pointer captured by the grip", async () => {
    const { session } = app;
    const deviceKey = await seedVault(session, items);
    await session.waitFor(
      "the rows",
      "return document.querySelectorAll('.native-row').length === 3;",
    );
    await animationsSettled(session);
    await session.execute(
      "window.__captures = [];" +
        "document.addEventListener('gotpointercapture', (e) =>" +
        "  window.__captures.push(e.target.getAttribute('aria-label')), true);" +
        "return true;",
    );

    const origin = await viewportOrigin(session, window);
    const grip = centreOf(await session.rect('[aria-label="拖动排序 Charlie"]'));
    const target = centreOf(await session.rect('[data-sort-id="alpha"]'));
    await pointerDrag(origin, grip, [{ x: grip.x, y: target.y - 4 }, target]);

    await session.waitFor(
      "the new order",
      "return [...document.querySelectorAll('.native-list > [data-sort-id]')]" +
        ".map((row) => row.dataset.sortId).join() === 'charlie,alpha,bravo';",
    );
    expect(await session.execute("return window.__captures;")).toEqual(["拖动排序 Charlie"]);
    expect(
      await session.execute(
        "return [...document.querySelectorAll('.native-row')].map((row) =>" +
          " [row.classList.contains('dragging'), row.style.transform, row.style.pointerEvents]);",
      ),
    ).toEqual([
      [false, "", ""],
      [false, "", ""],
      [false, "", ""],
    ]);
    await session.waitFor(
      "the toast",
      "return document.querySelector('.toast-host')?.textContent.includes('顺序已更新');",
    );
    await until("the order saved", async () => {
      const saved = await storedVault(session, deviceKey);
      return saved.items.map((item) => item.id).join() === "charlie,alpha,bravo";
    });
  });
});
