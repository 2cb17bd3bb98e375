import { describe, expect, it } from "vitest";
import {
  loadPinnedValues,
  loadValuesCollapsed,
  savePinnedValues,
  saveValuesCollapsed,
  type ValueStorage,
} from "./valueStorage";

function memoryStorage(): ValueStorage & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => void data.set(key, value),
  };
}

const broken: ValueStorage = {
  getItem: () => {
    throw new Error("denied");
  },
  setItem: () => {
    throw new Error("quota");
  },
};

describe("value storage", () => {
  it("round-trips pins and the collapsed flag under their keys", () => {
    const storage = memoryStorage();
    savePinnedValues({ Name: ["Ann"] }, storage);
    saveValuesCollapsed(true, storage);
    expect(storage.data.get("quillet.pinned-values.v1")).toBe('{"Name":["Ann"]}');
    expect(storage.data.get("quillet.values-collapsed")).toBe("1");
    expect(loadPinnedValues(storage)).toEqual({ Name: ["Ann"] });
    expect(loadValuesCollapsed(storage)).toBe(true);
    saveValuesCollapsed(false, storage);
    expect(loadValuesCollapsed(storage)).toBe(false);
  });

  it("falls back quietly when storage fails", () => {
    expect(loadPinnedValues(broken)).toEqual({});
    expect(loadValuesCollapsed(broken)).toBe(false);
    expect(() => savePinnedValues({ A: ["x"] }, broken)).not.toThrow();
    expect(() => saveValuesCollapsed(true, broken)).not.toThrow();
  });
});
