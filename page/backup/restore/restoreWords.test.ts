import { describe, expect, it } from "vitest";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_DEVICE_KEY,
  KEY_THEME,
  KEY_VAULT,
} from "../../storage/storageKeys";
import { CAUSE_NO_SPACE } from "../errors";
import { IMAGES_DB, THUMBS_DB, type DataSnapshot } from "../snapshot/snapshot";
import {
  changedAreas,
  leftoverCopyWords,
  restoreBrokenText,
  restoreFailureWords,
  rolledBackText,
  type ContentArea,
} from "./restoreWords";

const copy: DataSnapshot = {
  localStorage: {
    [KEY_VAULT]: "vault",
    [KEY_DEVICE_KEY]: "key",
    [KEY_ACCOUNT_ITEMS]: "accounts",
    [KEY_THEME]: "dark",
  },
  indexedDB: {
    [IMAGES_DB]: {
      meta: [
        { id: "settings", salt: "c2FsdA==" },
        { id: "p1", iv: "aXY=", ciphertext: "bQ==" },
      ],
      blobs: [{ id: "p1", iv: "aXY=", ciphertext: { $b64: "AQID" } }],
    },
    [THUMBS_DB]: { thumbs: [{ id: "p1", bytes: { $b64: "CQ==" }, type: "image/webp" }] },
  },
};

function changed(
  settings: Record<string, string | undefined>,
  indexedDB: DataSnapshot["indexedDB"] = copy.indexedDB,
): DataSnapshot {
  const localStorage: Record<string, string> = { ...copy.localStorage };
  for (const [key, value] of Object.entries(settings)) {
    if (value === undefined) delete localStorage[key];
    else localStorage[key] = value;
  }
  return { localStorage, indexedDB };
}

const images = copy.indexedDB[IMAGES_DB]!;

describe("what storage holds against the pre-import copy", () => {
  it.each<[string, DataSnapshot, ContentArea[]]>([
    ["the same records", changed({}), []],
    [
      "the same records in another key order",
      {
        localStorage: Object.fromEntries(Object.entries(copy.localStorage).reverse()),
        indexedDB: {
          [IMAGES_DB]: {
            blobs: images.blobs!,
            meta: [images.meta![0], { ciphertext: "bQ==", iv: "aXY=", id: "p1" }],
          },
        },
      },
      [],
    ],
    ["thumbnails gone (made again on demand)", changed({}, { [IMAGES_DB]: images }), []],
    [
      "every picture gone",
      { ...copy, indexedDB: { [IMAGES_DB]: { meta: [], blobs: [] } } },
      ["pictures"],
    ],
    ["another vault", changed({ [KEY_VAULT]: "restored vault" }), ["phrases"]],
    ["another device key", changed({ [KEY_DEVICE_KEY]: "other key" }), ["phrases"]],
    ["no vault at all", changed({ [KEY_VAULT]: undefined }), ["phrases"]],
    ["another account store", changed({ [KEY_ACCOUNT_ITEMS]: "other" }), ["accounts"]],
    ["a lock record added", changed({ [KEY_ACCOUNT_LOCK]: "lock" }), ["accounts"]],
    ["another theme", changed({ [KEY_THEME]: "light" }), ["settings"]],
    [
      "another picture",
      changed(
        {},
        { [IMAGES_DB]: { ...images, blobs: [{ id: "p1", ciphertext: { $b64: "BA==" } }] } },
      ),
      ["pictures"],
    ],
    [
      "everything",
      {
        localStorage: { [KEY_ACCOUNT_LOCK]: "lock", "quillet.other": "1" },
        indexedDB: {},
      },
      ["phrases", "accounts", "pictures", "settings"],
    ],
  ])("%s", (_case, stored, areas) => {
    expect(changedAreas(stored, copy)).toEqual(areas);
    const failed = restoreFailureWords(stored, copy, CAUSE_NO_SPACE);
    const leftover = leftoverCopyWords(stored, copy);
    if (areas.length === 0) {
      // Nothing changed: a failed restore says so, and a copy left over is dropped unsaid.
      expect(failed).toBe("导入没有成功（磁盘空间不够）。现有内容已经原样保留，没有改动。");
      expect(leftover).toBeNull();
    } else {
      expect(failed).toBe(
        "导入中断了（磁盘空间不够），而且没能恢复原来的内容。请不要关闭这个窗口，马上联系管理员。",
      );
      const names = { phrases: "话术和笔记", accounts: "账号", pictures: "图片", settings: "设置" };
      expect(leftover).toBe(
        "上一次导入没有完成，导入前的内容还留着一份。现在的" +
          areas.map((area) => names[area]).join("、") +
          "和它不一样：放回去会把这些换回导入前的样子，导入之后存下的改动会丢掉。",
      );
    }
  });

  it("takes a picture database with nothing but its salt for none", () => {
    const withoutPictures = { ...copy, indexedDB: {} };
    for (const meta of [[], [images.meta![0]]]) {
      const noPictures = { ...copy, indexedDB: { [IMAGES_DB]: { meta, blobs: [] } } };
      expect(changedAreas(noPictures, withoutPictures)).toEqual([]);
    }
  });

  it("takes storage that cannot be read for changed, and leaves out a cause it does not know", () => {
    expect(restoreFailureWords(null, copy)).toBe(restoreBrokenText(""));
    expect(restoreBrokenText("")).toBe(
      "导入中断了，而且没能恢复原来的内容。请不要关闭这个窗口，马上联系管理员。",
    );
    expect(rolledBackText("")).toBe("导入没有成功。现有内容已经原样保留，没有改动。");
  });
});
