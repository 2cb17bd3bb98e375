import { describe, expect, it } from "vitest";
import { chatCompletionsUrl, modelsUrl, parseEndpoint } from "./endpoint";

describe("endpoint helpers", () => {
  it.each([
    ["https://api.example.com/v1", "https://api.example.com/v1/chat/completions"],
    ["  https://api.example.com/v1///  ", "https://api.example.com/v1/chat/completions"],
    ["https://api.example.com", "https://api.example.com/chat/completions"],
    ["https://api.example.com/v1/chat/completions", "https://api.example.com/v1/chat/completions"],
    ["https://api.example.com/v1/chat/completions/", "https://api.example.com/v1/chat/completions"],
    ["https://api.example.com/v1?key=1#top", "https://api.example.com/v1/chat/completions"],
    ["HTTP://LOCALHOST:11434/v1", "http://localhost:11434/v1/chat/completions"],
    ["http://127.0.0.1:8080", "http://127.0.0.1:8080/chat/completions"],
    ["http://[::1]:1234/v1", "http://[::1]:1234/v1/chat/completions"],
    ["http://127.0.0.2/v1", ""],
    ["http://api.example.com/v1", ""],
    ["ftp://api.example.com/v1", ""],
    ["api.example.com/v1", ""],
    ["", ""],
  ])("%s gives %s", (base, chat) => {
    expect(chatCompletionsUrl(base)).toBe(chat);
    expect(parseEndpoint(base) !== undefined).toBe(chat !== "");
    expect(modelsUrl(base)).toBe(
      chat === "" ? "" : chat.replace(/\/chat\/completions$/, "/models"),
    );
  });

  it("models URL of a chat URL with a query ends in /models", () => {
    expect(modelsUrl("https://a.example/v1/chat/completions/?x=1")).toBe(
      "https://a.example/v1/models",
    );
  });
});
