// The policy lets exactly the page's inline scripts run: each is found as the web view parses it
// and hashed over its exact bytes. The hashes are the published examples of the policy's
// script hashes, not values computed here.
import { describe, expect, it } from "vitest";
import { documentHashes } from "./script-hashes.mjs";

const page = (html) => ({ key: "/index.html", plain: Buffer.from(html, "latin1") });

describe("the policy's inline-script hashes", () => {
  it("hash each inline script of each document, not those with a source or in a comment", () => {
    const html =
      "<!doctype html><head>" +
      "<!-- <script>not a script</script> -->" +
      `<script type="module" data-note="a > b">alert('Hello, world.');</script>` +
      `<script src="/assets/index.js"></script>` +
      "<SCRIPT>var inline = 1;</SCRIPT >" +
      "<scripts>not a script either</scripts>" +
      "</head>";
    const script = { key: "/assets/app.js", plain: Buffer.from("<script>var x;</script>") };
    expect(documentHashes([page(html), script])).toEqual([
      {
        key: "/index.html",
        hashes: [
          "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='",
          "'sha256-B2yPHKaXnvFWtRChIbabYmUBFZdVfKKXHbWtWidDVF8='",
        ],
      },
    ]);
  });
});
