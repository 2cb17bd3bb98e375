import { describe, expect, it } from "vitest";

import { launch, makeHome } from "./harness";

describe("page storage", () => {
  it("survives the end of the process under the app's own origin", async () => {
    const home = await makeHome();
    const first = await launch(home);
    await first.waitFor("return document.readyState === 'complete'");
    await first.execute(
      "localStorage.setItem('quillet.storage-probe', 'kept');" +
        "return new Promise((resolve, reject) => {" +
        "  const open = indexedDB.open('quillet-storage-probe', 1);" +
        "  open.onupgradeneeded = () => open.result.createObjectStore('s');" +
        "  open.onsuccess = () => {" +
        "    const tx = open.result.transaction('s', 'readwrite');" +
        "    tx.objectStore('s').put('kept too', 'k');" +
        "    tx.oncomplete = () => resolve(true);" +
        "    tx.onerror = () => reject(tx.error);" +
        "  };" +
        "  open.onerror = () => reject(open.error);" +
        "});",
    );
    await first.quit();

    const second = await launch(home);
    try {
      await second.waitFor("return document.readyState === 'complete'");
      expect(await second.execute("return localStorage.getItem('quillet.storage-probe');")).toBe(
        "kept",
      );
      expect(
        await second.execute(
          "return new Promise((resolve, reject) => {" +
            "  const open = indexedDB.open('quillet-storage-probe', 1);" +
            "  open.onsuccess = () => {" +
            "    const get = open.result.transaction('s').objectStore('s').get('k');" +
            "    get.onsuccess = () => resolve(get.result);" +
            "    get.onerror = () => reject(get.error);" +
            "  };" +
            "  open.onerror = () => reject(open.error);" +
            "});",
        ),
      ).toBe("kept too");
    } finally {
      await second.quit();
    }
  });
});
