import { describe, expect, it } from "vitest";
import {
  areaKeyText,
  areaLocked,
  initialAreaState,
  leaveArea,
  lockChanged,
  showsLockScreen,
  unlockArea,
} from "./areaState";

const DEVICE = "device-key";

describe("account area key text", () => {
  it.each([
    ["no lock", initialAreaState(false, "none"), DEVICE],
    ["locked", initialAreaState(true, "encrypted"), undefined],
    [
      "unlocked by password",
      unlockArea(initialAreaState(true, "encrypted"), DEVICE, "data"),
      "data",
    ],
    ["door unlocked", unlockArea(initialAreaState(true, "door"), DEVICE), DEVICE],
  ])("%s", (_name, state, key) => {
    expect(areaKeyText(state, DEVICE)).toBe(key);
  });
});

describe("account area transitions", () => {
  it("shows the lock screen only in the account view while locked", () => {
    const locked = initialAreaState(true, "encrypted");
    expect(showsLockScreen(locked, true)).toBe(true);
    expect(showsLockScreen(locked, false)).toBe(false);
    expect(showsLockScreen(unlockArea(locked, DEVICE, "k"), true)).toBe(false);
    expect(showsLockScreen(initialAreaState(false, "none"), true)).toBe(false);
  });

  it("locks again on leaving and drops the selection", () => {
    const open = {
      ...unlockArea(initialAreaState(true, "encrypted"), DEVICE, "k"),
      selecting: true,
    };
    const left = leaveArea(open);
    expect(left).toMatchObject({ unlocked: false, unlockKey: "", selecting: false });
    expect(areaKeyText(left, DEVICE)).toBeUndefined();
    expect(showsLockScreen(left, true)).toBe(true);
  });

  it("tells settings it is locked unless open on screen", () => {
    const open = unlockArea(initialAreaState(true, "encrypted"), DEVICE, "k");
    expect(areaLocked(open, true)).toBe(false);
    expect(areaLocked(open, false)).toBe(true);
    expect(areaLocked(initialAreaState(false, "none"), false)).toBe(false);
  });

  it.each([
    ["on while the page shows", true, "encrypted", "data", "data", false],
    ["on elsewhere", false, "encrypted", "data", undefined, true],
    ["off", true, "none", undefined, DEVICE, false],
  ] as const)("lock switched %s", (_name, accountView, mode, key, expected, screen) => {
    const next = lockChanged(
      initialAreaState(mode === "none", mode === "none" ? "encrypted" : "none"),
      mode,
      accountView,
      key,
    );
    expect(next.lockStatus).toBe(mode);
    expect(areaKeyText(next, DEVICE)).toBe(expected);
    expect(showsLockScreen(next, true)).toBe(screen);
  });
});
