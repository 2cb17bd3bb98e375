import { describe, expect, it } from "vitest";
import { buildAccountEntries } from "./entries";
import { countByTab, entryMatchesQuery, groupBySite } from "./grouping";
import type { TotpAccount } from "./totp/account";
import type { AccountItem, AccountRecord } from "./types";

const times = { createdAt: 1, updatedAt: 1 };
const login = (id: string, name: string, url = "", extra: object = {}): AccountRecord => ({
  type: "login",
  id,
  name,
  url,
  username: "user-" + id,
  password: "pw-" + id,
  note: "",
  ...times,
  ...extra,
});
const totp = (id: string, issuer: string, name: string, extra: object = {}): TotpAccount => ({
  id,
  issuer,
  name,
  secret: "JBSWY3DPEHPK3PXP",
  digits: 6,
  period: 30,
  algorithm: "SHA1",
  createdAt: 1,
  ...extra,
});

describe("entry rows", () => {
  const items: AccountItem[] = [
    login("l1", "Shop admin", "https://admin.acmeshop.io/login"),
    {
      type: "recovery",
      id: "r1",
      name: "备用码",
      site: "acmeshop.io",
      codes: ["1", "2"],
      note: "",
      ...times,
    },
    {
      type: "apikey",
      id: "k1",
      name: "CI",
      service: "",
      key: "ghp_abcdef1234",
      secret: "",
      endpoint: "",
      expires: "",
      ...times,
    },
    {
      type: "payment",
      id: "p1",
      kind: "bank",
      name: "HSBC 美元",
      fields: { account: "GB82WEST12345698765432" },
      ...times,
    },
    {
      type: "payment",
      id: "p2",
      kind: "paypal",
      name: "收款",
      fields: { email: "a@b.cn" },
      ...times,
    },
    login("l2", "Acmeshop 旧后台"),
    login("l3", "淘宝店", "", { trashedAt: 5 }),
    login("l4", "Amazon 美国站", "", { trashedAt: 9 }),
    login("l5", "Hidden elsewhere"),
    login("l6", "", ""),
    login("l7", "Moved", "https://github.com"),
    { type: "mark", id: "mark:login:l5", target: "login:l5", as: "note", updatedAt: 1 },
    { type: "mark", id: "mark:login:l7", target: "login:l7", site: "My own place", updatedAt: 1 },
    { type: "mark", id: "mark:login:l2", target: "login:l2", site: "alibaba 店铺", updatedAt: 1 },
  ];
  const accounts = [totp("t1", "GitHub", "me"), totp("t2", "", "solo")];
  const { entries, trashed, marks } = buildAccountEntries(items, accounts);
  const byId = Object.fromEntries(entries.map((entry) => [entry.id, entry]));

  it("builds titles, hints, sites and copy texts per record kind", async () => {
    expect(byId.l1).toMatchObject({
      title: "Shop admin",
      hint: "user-l1",
      target: "login:l1",
      site: { key: "acmeshop.io" },
    });
    expect(byId.r1).toMatchObject({ hint: "2 个恢复码", site: { key: "name:acmeshop.io" } });
    expect(byId.k1).toMatchObject({
      hint: "尾号 1234",
      site: { key: "github" },
      copy: { label: "复制密钥" },
    });
    expect(byId.p1).toMatchObject({ hint: "银行电汇 · 尾号 5432", site: { key: "payment" } });
    expect(byId.p2.site.key).toBe("paypal");
    expect(byId.t1).toMatchObject({
      title: "GitHub",
      hint: "me",
      site: { key: "github" },
      copy: { label: "复制验证码" },
    });
    expect(byId.t2).toMatchObject({ title: "solo", hint: "验证码", site: { key: "name:solo" } });
    expect(byId.l6).toMatchObject({ site: { key: "other", name: "其他" } });
    expect(await byId.r1.copy.text()).toBe("1\n2");
    expect(await byId.l1.copy.text()).toBe("pw-l1");
    expect(await byId.t1.copy.text()).toMatch(/^\d{6}$/);
  });

  it("applies site marks, hides entries marked for another list and keeps the marks", () => {
    expect(byId.l7.site).toMatchObject({ key: "other", name: "其他网站" });
    expect(byId.l7.autoSite.key).toBe("github");
    expect(byId.l2.site.key).toBe("alibaba");
    expect(byId.l5).toBeUndefined();
    expect(Object.keys(marks).sort()).toEqual(["login:l2", "login:l5", "login:l7"]);
    expect(trashed.map((entry) => entry.id)).toEqual(["l4", "l3"]);
    expect(countByTab([...entries, ...trashed])).toEqual({
      login: 4,
      payment: 2,
      apikey: 1,
      totp: 2,
      recovery: 1,
      other: 0,
    });
  });

  it("groups by site: names merge with domains, payments together, other and payment last", () => {
    const groups = groupBySite(entries);
    expect(groups.map((group) => [group.title, group.entries.map((entry) => entry.id)])).toEqual([
      ["阿里巴巴", ["l2"]],
      ["acmeshop.io", ["l1", "r1"]],
      ["GitHub", ["k1", "t1"]],
      ["solo", ["t2"]],
      ["其他", ["l6", "l7"]],
      ["收款信息", ["p1", "p2"]],
    ]);
  });

  it("orders titles in Chinese collation and merges a name with a domain's first label", () => {
    const rows = buildAccountEntries(
      [login("a", "淘宝"), login("b", "Acme"), login("c", "x", "acme.com.cn"), login("d", "阿里")],
      [],
    ).entries;
    expect(groupBySite(rows).map((group) => group.title)).toEqual([
      "阿里巴巴",
      "淘宝",
      "acme.com.cn",
    ]);
  });

  it("matches a query in the title, site name or hint, ignoring case", () => {
    expect(
      entries.filter((entry) => entryMatchesQuery(entry, " GITHUB ")).map((e) => e.id),
    ).toEqual(["k1", "t1"]);
    expect(entries.filter((entry) => entryMatchesQuery(entry, "user-l1")).map((e) => e.id)).toEqual(
      ["l1"],
    );
    expect(entries.every((entry) => entryMatchesQuery(entry, "  "))).toBe(true);
  });
});
