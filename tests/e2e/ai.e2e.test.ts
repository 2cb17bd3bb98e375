import { describe, expect, it } from "vitest";
import { FAKE_AI_KEY } from "./fake-ai";
import { useBrowser, type OpenOptions, type Page } from "./harness";

const e2e = useBrowser();

const SETTINGS_KEY = "quillet.ai-settings.v1";
const savedSettings = {
  baseUrl: "https://api.example.com/v1",
  model: "saved-model",
  polishPrompt: "p",
  organizePrompt: "o",
};

/** Chromium may offer an on-device model; the tests decide whether there is one. */
const withoutLocalModel = { content: "delete globalThis.LanguageModel;" };

async function openPanel(query: string, options: OpenOptions = {}) {
  const scripts = [withoutLocalModel, options.initScript ?? []].flat();
  const opened = await e2e.openTestPage("ai", {
    ...options,
    initScript: scripts,
    path: `?${query}`,
  });
  await opened.page.getByRole("combobox", { name: "常用服务" }).waitFor();
  return opened;
}

/** Stores settings before the page's scripts run. */
const seedSettings = (settings: unknown) => ({
  content: `localStorage.setItem(${JSON.stringify(SETTINGS_KEY)}, ${JSON.stringify(JSON.stringify(settings))});`,
});

const aiLog = (page: Page) =>
  page.evaluate(() => [...(window as unknown as { aiLog: unknown[][] }).aiLog]);
const calls = async (page: Page, name: string) =>
  (await aiLog(page)).filter((entry) => entry[0] === name).map((entry) => entry[1]);

const field = (page: Page, label: string) => page.getByLabel(label, { exact: true });
const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });
const message = (page: Page) => page.locator(".ai-message");
const statusLine = (page: Page) => page.locator(".ai-settings-status");
const storedSettings = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "null"), SETTINGS_KEY);

describe("AI settings section", () => {
  it("fills a preset, saves key then settings, and tests the connection", async () => {
    const { page, errors } = await openPanel("bridge=stub");
    expect(await statusLine(page).textContent()).toBe(
      "还没有设置接口：AI 整理会用规则整理，AI 润色需要填写下面的接口",
    );
    const presets = page.getByRole("combobox", { name: "常用服务" });
    await presets.selectOption({ label: "DeepSeek" });
    expect(await field(page, "接口地址").inputValue()).toBe("https://api.deepseek.com");
    expect(await field(page, "模型").inputValue()).toBe("deepseek-flash");
    expect(await presets.inputValue()).toBe("");
    expect(await message(page).textContent()).toBe(
      "已填入 DeepSeek 的地址和常用模型，再填 API Key 即可；模型名以官方为准，可点“获取模型”查看你的账号能用哪些",
    );
    await presets.selectOption({ label: "Ollama（本机）" });
    expect(await field(page, "模型").inputValue()).toBe("");
    expect(await message(page).textContent()).toContain("已填入 Ollama（本机） 的地址，再填");

    await field(page, "接口地址").fill(" https://api.example.com/v1 ");
    await field(page, "模型").fill(" m1 ");
    expect(await page.getByRole("alert").textContent()).toBe("请填写 API Key");
    expect(await button(page, "保存").isDisabled()).toBe(true);
    expect(await button(page, "保存并测试").isDisabled()).toBe(true);
    await field(page, "API Key").fill("sk-typed");
    await button(page, "保存").click();
    await expect
      .poll(() => message(page).textContent())
      .toBe("已保存，AI 润色和 AI 整理会使用这个接口");
    expect(await field(page, "API Key").inputValue()).toBe("");
    // With the key saved for this origin, a blank key field saves and tests.
    await button(page, "保存并测试").click();
    await expect.poll(() => message(page).textContent()).toBe("连接成功，接口可以使用");

    expect(await calls(page, "aiSave")).toEqual([
      { baseUrl: "https://api.example.com/v1", key: "sk-typed" },
      { baseUrl: "https://api.example.com/v1", key: "" },
    ]);
    const [test] = (await calls(page, "aiRequest")) as {
      url: string;
      body: { messages: unknown };
    }[];
    expect(test!.url).toBe("https://api.example.com/v1/chat/completions");
    expect(test!.body.messages).toEqual([
      { role: "system", content: "你是连接测试。只回复 OK。" },
      { role: "user", content: "ping" },
    ]);
    expect(await storedSettings(page)).toMatchObject({
      baseUrl: "https://api.example.com/v1",
      model: "m1",
    });
    expect(await field(page, "API Key").inputValue()).toBe("");
    expect(await field(page, "API Key").getAttribute("placeholder")).toBe("已保存，留空则保持不变");
    expect(await statusLine(page).textContent()).toBe("已启用自己的 AI 接口：api.example.com · m1");

    // A blank key field keeps the saved key for the same origin only.
    await field(page, "模型").fill("m2");
    expect(await button(page, "保存").isDisabled()).toBe(false);
    await field(page, "接口地址").fill("https://other.example/v1");
    expect(await page.getByRole("alert").textContent()).toBe("请填写 API Key");
    expect(await button(page, "保存").isDisabled()).toBe(true);
    expect(await button(page, "保存并测试").isDisabled()).toBe(true);
    expect(errors).toEqual([]);
  });

  it("fetches models, saving a typed key for the typed endpoint first", async () => {
    const fresh = await openPanel("bridge=stub");
    const page = fresh.page;
    await button(page, "获取模型").click();
    expect(await message(page).textContent()).toBe("请先填写正确的接口地址");
    await field(page, "接口地址").fill("https://api.example.com/v1");
    await button(page, "获取模型").click();
    expect(await message(page).textContent()).toBe("请先填写 API Key");
    await field(page, "API Key").fill("sk-new");
    await button(page, "获取模型").click();
    await expect.poll(() => message(page).textContent()).toBe("取到 2 个模型，点模型框选择");
    expect(await calls(page, "aiSave")).toEqual([
      { baseUrl: "https://api.example.com/v1", key: "sk-new" },
    ]);
    expect(await calls(page, "aiRequest")).toEqual([
      { url: "https://api.example.com/v1/models", method: "GET" },
    ]);
    expect(
      await page
        .locator("datalist option")
        .evaluateAll((options) => options.map((o) => (o as HTMLOptionElement).value)),
    ).toEqual(["a-model", "b-model"]);
    expect(await storedSettings(page)).toBeNull();

    // Settings saved for one origin, the form on another: the typed key is stored for the
    // typed endpoint before the list is asked for; the settings stay as they were.
    const { page: other, errors } = await openPanel("bridge=stub&origin=https://api.example.com", {
      initScript: seedSettings(savedSettings),
    });
    await field(other, "接口地址").fill("https://elsewhere.example/v1");
    await field(other, "API Key").fill("sk-elsewhere");
    await button(other, "获取模型").click();
    await expect.poll(() => message(other).textContent()).toBe("取到 2 个模型，点模型框选择");
    expect(await calls(other, "aiSave")).toEqual([
      { baseUrl: "https://elsewhere.example/v1", key: "sk-elsewhere" },
    ]);
    expect(await calls(other, "aiRequest")).toEqual([
      { url: "https://elsewhere.example/v1/models", method: "GET" },
    ]);
    expect(await storedSettings(other)).toEqual(savedSettings);
    expect(errors).toEqual([]);
  });

  it("restores the prompts and clears settings and key together", async () => {
    const { page, errors } = await openPanel("bridge=stub&origin=https://api.example.com", {
      initScript: seedSettings(savedSettings),
    });
    await expect
      .poll(() => statusLine(page).textContent())
      .toBe("已启用自己的 AI 接口：api.example.com · saved-model");
    await button(page, "恢复默认提示词").click();
    expect(await field(page, "润色提示词").inputValue()).toContain("润色下面这段客服话术");
    await field(page, "整理提示词").fill(" ");
    expect(await field(page, "整理提示词").getAttribute("aria-invalid")).toBe("true");
    expect(await page.getByRole("alert").textContent()).toBe("整理提示词不能为空");

    await button(page, "停用并清除").click();
    await expect.poll(() => message(page).textContent()).toBe("已停用并清除接口和密钥");
    expect(await calls(page, "aiClear")).toHaveLength(1);
    expect(await storedSettings(page)).toBeNull();
    expect(await field(page, "接口地址").inputValue()).toBe("");
    expect(await button(page, "停用并清除").count()).toBe(0);
    expect(await statusLine(page).textContent()).toContain("还没有设置接口");
    expect(errors).toEqual([]);
  });

  it("names the on-device model when the web view offers one", async () => {
    const { page } = await openPanel("bridge=stub", {
      initScript: { content: "globalThis.LanguageModel = { create: async () => ({}) };" },
    });
    expect(await statusLine(page).textContent()).toBe(
      "已检测到系统自带的本机 AI，文字不会离开这台电脑",
    );
  });

  it("in a plain browser sends to an endpoint on its own origin with the wrapped key", async () => {
    const { page, errors } = await openPanel("");
    const base = e2e.url("/__ai/v1");
    await page.evaluate((url) => fetch(url), e2e.url("/__ai/seen"));
    await field(page, "接口地址").fill(base);
    await field(page, "API Key").fill(FAKE_AI_KEY);
    await button(page, "获取模型").click();
    await expect.poll(() => message(page).textContent()).toBe("取到 2 个模型，点模型框选择");
    await field(page, "模型").fill("fake-large");
    await button(page, "保存并测试").click();
    await expect.poll(() => message(page).textContent()).toBe("连接成功，接口可以使用");

    const stored = await page.evaluate(() => localStorage.getItem("quillet.ai-key.web.v1"));
    expect(stored).not.toContain(FAKE_AI_KEY);
    expect(JSON.parse(stored!)).toMatchObject({ version: 2, origin: new URL(base).origin });

    // The editor's runAi uses the same endpoint and cleans the answer.
    const polished = await page.evaluate(() =>
      (window as unknown as { runAi: (a: string, t: string) => Promise<unknown> }).runAi(
        "polish",
        "你好",
      ),
    );
    expect(polished).toEqual({ text: "你好 ✓", unavailable: false });

    const seen = (await page.evaluate(
      async (url) => (await fetch(url)).json(),
      e2e.url("/__ai/seen"),
    )) as { method: string; path: string; authorization: string }[];
    expect(seen.map((s) => `${s.method} ${s.path}`)).toEqual([
      "GET /v1/models",
      "POST /v1/chat/completions",
      "POST /v1/chat/completions",
    ]);
    expect(seen.every((s) => s.authorization === `Bearer ${FAKE_AI_KEY}`)).toBe(true);
    expect(errors).toEqual([]);
  });
});
