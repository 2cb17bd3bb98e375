import { describe, expect, it } from "vitest";
import { websiteLinkParts } from "./websiteLink";

describe("websiteLinkParts", () => {
  it.each([
    [
      "shop.example.com/admin",
      { text: "shop.example.com/admin", href: "https://shop.example.com/admin" },
    ],
    ["http://Example.COM", { text: "Example.COM", href: "http://example.com/" }],
    ["javascript://alert(1)", { text: "alert(1)" }],
    ["file:///etc/passwd", { text: "/etc/passwd" }],
  ])("%j", (url, parts) => {
    expect(websiteLinkParts(url)).toEqual(parts);
  });
});
