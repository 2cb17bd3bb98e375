import { describe, expect, it } from "vitest";
import type { LoginEntry } from "../../types";
import {
  checkLogin,
  loginDraftOf,
  loginRecordOf,
  passwordWarnings,
  totpChoiceLabel,
} from "./loginForm";
import { updatedText } from "./panelTimes";

const login = (id: string, password: string, extra: Partial<LoginEntry> = {}): LoginEntry => ({
  type: "login",
  id,
  name: "站点 " + id,
  url: "",
  username: "u",
  password,
  note: "",
  createdAt: 1,
  updatedAt: 2,
  ...extra,
});

describe("login form", () => {
  it.each([
    [{ name: " ", url: "", username: "", password: "" }, ["name", "username", "password"]],
    [{ name: "a", url: "not a site", username: "b", password: "c" }, ["url"]],
    [{ name: "a", url: "shop.example.com", username: "b", password: " " }, []],
  ])("checks %o", (fields, failing) => {
    const messages = checkLogin({ ...loginDraftOf(), ...fields });
    expect(Object.keys(messages)).toEqual(failing);
  });

  it("warns about edge spaces and a password other live logins use, never about the login itself", () => {
    const others = [login("a", "same"), login("b", "same"), login("c", "same"), login("d", "x")];
    expect(passwordWarnings("same", [login("me", "same"), ...others], "me")).toEqual([
      "这个密码和「站点 a」等 3 个账号一样，建议换一个。",
    ]);
    expect(passwordWarnings("x", others, "d")).toEqual([]);
    expect(passwordWarnings(" x", others, undefined)).toEqual([
      "密码开头或结尾有空格，确认是对的吗？",
    ]);
    expect(passwordWarnings("", others, undefined)).toEqual([]);
  });

  it("keeps an earlier record's other fields and removes the link when none is chosen", () => {
    const earlier = login("e", "old", { totpId: "t1", pinned: true, lastUsedAt: 5 });
    const draft = {
      ...loginDraftOf(earlier),
      name: "  新   名字 ",
      url: "a.example.com ",
      totpId: "",
    };
    const saved = loginRecordOf(draft, earlier, 100, () => "unused");
    const { totpId: _linked, ...unlinked } = earlier;
    expect(saved).toStrictEqual({
      ...unlinked,
      name: "新 名字",
      url: "https://a.example.com",
      updatedAt: 100,
    });

    const added = loginRecordOf({ ...draft, totpId: "t2", note: " n " }, undefined, 7, () => "id1");
    expect(added).toMatchObject({ id: "id1", createdAt: 7, updatedAt: 7, totpId: "t2", note: "n" });
  });

  it("names link choices by title, adding the name when both parts are there", () => {
    expect(totpChoiceLabel({ issuer: "Acme", name: "alice" })).toBe("Acme · alice");
    expect(totpChoiceLabel({ issuer: "", name: "alice" })).toBe("alice");
    expect(totpChoiceLabel({ issuer: "Acme", name: "" })).toBe("Acme");
  });

  it("writes the change time as local month, day and 24-hour time", () => {
    expect(updatedText(new Date(2026, 0, 5, 21, 7).getTime())).toBe("上次修改 1/5 21:07");
  });
});
