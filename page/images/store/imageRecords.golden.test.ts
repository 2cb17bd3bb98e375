// The stored record format, fixed by a fixture that the full backup reads too. Runs the real
// iteration count once.
import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import fixture from "../../../tests/fixtures/image-records.json";
import { fromBase64, fromUtf8 } from "../../crypto/base64";
import { PBKDF2_ITERATIONS } from "../../crypto/params";
import { openImageStore } from "./imageStore";
import { deriveImageKey, openImageRecord } from "./sealing";

const images = fixture.databases["quillet-images"];
const salt = images.meta.find((record) => record.id === "settings") as { salt: string };

function load(factory: IDBFactory): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = factory.open("quillet-images", 1);
    request.onupgradeneeded = () => {
      request.result.createObjectStore("meta", { keyPath: "id" });
      request.result.createObjectStore("blobs", { keyPath: "id" });
    };
    request.onsuccess = () => {
      const tx = request.result.transaction(["meta", "blobs"], "readwrite");
      for (const record of images.meta) tx.objectStore("meta").put(record);
      for (const { id, iv, ciphertextBase64 } of images.blobs) {
        tx.objectStore("blobs").put({ id, iv, ciphertext: fromBase64(ciphertextBase64).buffer });
      }
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
    };
  });
}

describe("picture record format", () => {
  it("opens the fixture's records under its device key at the real iteration count", async () => {
    expect(PBKDF2_ITERATIONS).toBe(fixture.iterations);
    const key = await deriveImageKey(fixture.deviceKey, fromBase64(salt.salt));
    const meta = images.meta.find((record) => record.id === fixture.plain.meta.id)!;
    const folders = images.meta.find((record) => record.id === "folders")!;
    expect(JSON.parse(fromUtf8(await openImageRecord(key, "meta", meta)))).toEqual(
      fixture.plain.meta,
    );
    expect(JSON.parse(fromUtf8(await openImageRecord(key, "meta", folders)))).toEqual(
      fixture.plain.folders,
    );
    const blob = images.blobs[0]!;
    const bytes = await openImageRecord(key, "blobs", {
      ...blob,
      ciphertext: fromBase64(blob.ciphertextBase64).buffer,
    });
    expect(new Uint8Array(bytes)).toEqual(fromBase64(fixture.plain.blobBase64));

    const factory = new IDBFactory();
    await load(factory);
    const store = await openImageStore(fixture.deviceKey, { indexedDB: factory });
    expect(await store.list()).toEqual([fixture.plain.meta]);
    expect(await store.listFolders()).toEqual(fixture.plain.folders.folders);
    expect(Object.keys((await store.list())[0]!)).toEqual(Object.keys(fixture.plain.meta));
  });
});
