import { afterEach, describe, expect, it, vi } from "vitest";
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { readSiteIcons, writeSiteIcons } from "../../crypto/siteIconCache";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { KEY_ACCOUNT_ITEMS, KEY_SITE_ICONS } from "../../storage/storageKeys";
import type { AccountItem, LoginEntry } from "../types";
import type { SiteIconEntry, SiteIcons } from "./iconCache";
import { iconCandidates, SiteIconScanner } from "./scanner";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const KEY = "account-key";
const NOW = 1_800_000_000_000;
const PNG = "data:image/png;base64,iVBORw0KGgo=";

function login(id: string, url: string): LoginEntry {
  return {
    type: "login",
    id,
    name: id,
    url,
    username: "",
    password: "",
    note: "",
    createdAt: 1,
    updatedAt: 1,
  };
}

class CountingStorage extends MemoryStorage {
  itemReads = 0;
  override getItem(key: string): string | null {
    if (key === KEY_ACCOUNT_ITEMS) this.itemReads += 1;
    return super.getItem(key);
  }
}

async function storeItems(storage: Storage, items: AccountItem[], keyText = KEY) {
  const store = openAccountItemStore<AccountItem>(keyText, storage);
  for (const item of items) await store.put(item);
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function scannerWith(
  storage: Storage,
  fetchSiteIcon: ((host: string) => Promise<string>) | undefined,
) {
  const published: SiteIcons[] = [];
  const scanner = new SiteIconScanner({
    fetchSiteIcon,
    storage,
    now: () => NOW,
    onIcons: (icons) => published.push(icons),
  });
  return { scanner, published };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("iconCandidates", () => {
  it("takes due login sites without a brand mark, once each, with the later host", () => {
    const items: AccountItem[] = [
      login("a", "https://a.shop.example/login"),
      login("b", "https://www.github.com"),
      login("c", "other.example"),
      login("d", "https://b.shop.example"),
      login("e", ""),
      { type: "mark", id: "mark:x", target: "login:a", updatedAt: 1 },
      login("g", "https://fresh.example"),
      login("h", "https://retry.example"),
    ];
    const icons: SiteIcons = {
      "fresh.example": { data: "", at: NOW - 1000 },
      "retry.example": { data: "", at: NOW - 2_592_000_001 },
    };
    expect(iconCandidates(items, icons, NOW)).toEqual([
      { siteKey: "shop.example", host: "b.shop.example" },
      { siteKey: "other.example", host: "other.example" },
      { siteKey: "retry.example", host: "retry.example" },
    ]);
  });
});

describe("SiteIconScanner", () => {
  it("stores each answer: icons as given, anything else as empty", async () => {
    const storage = new MemoryStorage();
    await storeItems(storage, [
      login("1", "https://good.example"),
      login("2", "https://rejects.example"),
      login("3", "https://odd.example"),
      login("4", "https://shopify.com/admin"),
    ]);
    const asked: string[] = [];
    const { scanner, published } = scannerWith(storage, async (host) => {
      asked.push(host);
      if (host === "good.example") return PNG;
      if (host === "rejects.example") throw new Error("command failed");
      return "https://odd.example/favicon.ico";
    });

    await scanner.setKey(KEY);

    expect(asked).toEqual(["good.example", "rejects.example", "odd.example"]);
    const stored = await readSiteIcons<SiteIconEntry>(KEY, storage);
    expect(stored).toEqual({
      "good.example": { data: PNG, at: NOW },
      "rejects.example": { data: "", at: NOW },
      "odd.example": { data: "", at: NOW },
    });
    expect(published.at(-1)).toEqual(stored);

    // Nothing is due any more.
    await scanner.scan();
    expect(asked).toHaveLength(3);
  });

  it("runs a scan asked for meanwhile once more, however often it was asked", async () => {
    const storage = new CountingStorage();
    await storeItems(storage, [login("1", "https://first.example")]);
    const pending = deferred<string>();
    const asked: string[] = [];
    const { scanner } = scannerWith(storage, (host) => {
      asked.push(host);
      return host === "first.example" ? pending.promise : Promise.resolve(PNG);
    });

    const loading = scanner.setKey(KEY);
    await vi.waitFor(() => expect(asked).toEqual(["first.example"]));
    await storeItems(storage, [login("2", "https://second.example")]);
    const readsBefore = storage.itemReads;
    void scanner.scan();
    void scanner.scan();
    pending.resolve("");
    await loading;
    await scanner.scan();

    expect(asked).toEqual(["first.example", "second.example"]);
    // The first run and one rerun read the items; the last scan() found nothing due.
    expect(storage.itemReads - readsBefore).toBe(2);
  });

  it("writes nothing under a key text that was replaced during the scan", async () => {
    const storage = new MemoryStorage();
    await storeItems(storage, [login("1", "https://slow.example")]);
    const pending = deferred<string>();
    const asked: string[] = [];
    const { scanner } = scannerWith(storage, (host) => {
      asked.push(host);
      return pending.promise;
    });

    const first = scanner.setKey(KEY);
    await vi.waitFor(() => expect(asked).toHaveLength(1));
    const second = scanner.setKey("another-key");
    pending.resolve(PNG);
    await Promise.all([first, second]);

    expect(storage.getItem(KEY_SITE_ICONS)).toBeNull();
    expect(await readSiteIcons(KEY, storage)).toEqual({});
  });

  it("never asks without the bridge's fetch or while the area is locked", async () => {
    const storage = new MemoryStorage();
    await storeItems(storage, [login("1", "https://shop.example")]);
    const { scanner } = scannerWith(storage, undefined);
    await scanner.setKey(KEY);
    await scanner.scan();

    const fetchSiteIcon = vi.fn(async () => PNG);
    const locked = scannerWith(storage, fetchSiteIcon);
    await locked.scanner.setKey("");
    await locked.scanner.scan();
    expect(fetchSiteIcon).not.toHaveBeenCalled();
    expect(storage.getItem(KEY_SITE_ICONS)).toBeNull();
  });

  it("starts from the stored cache and keeps what the bounded write returned", async () => {
    const storage = new MemoryStorage();
    const old: SiteIcons = {};
    for (let i = 0; i < 300; i += 1) old[`site-${i}.example`] = { data: PNG, at: i + 1 };
    await writeSiteIcons(KEY, old, storage);
    await storeItems(storage, [
      login("1", "https://site-5.example"),
      login("2", "https://new.example"),
    ]);
    const fetchSiteIcon = vi.fn(async () => PNG);
    const { scanner, published } = scannerWith(storage, fetchSiteIcon);

    await scanner.setKey(KEY);

    expect(fetchSiteIcon.mock.calls).toEqual([["new.example"]]);
    const last = published.at(-1) ?? {};
    expect(Object.keys(last)).toHaveLength(300);
    expect(last["new.example"]).toEqual({ data: PNG, at: NOW });
    expect(last["site-0.example"]).toBeUndefined();
  });
});
