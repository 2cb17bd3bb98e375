// config/: the application's identity and policy (app.json) and the permission table
// (capabilities/*.json), checked as they are read.
import fs from "node:fs";
import path from "node:path";
import { fail } from "./fail.mjs";

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, "utf8"));
  } catch (error) {
    fail(`${file}: ${error.message}`);
  }
}

function requireText(value, what) {
  if (typeof value !== "string" || value.length === 0) fail(`${what} must be a non-empty text`);
  return value;
}

function requireTexts(value, what) {
  if (!Array.isArray(value)) fail(`${what} must be a list of texts`);
  value.forEach((item, i) => requireText(item, `${what}[${i}]`));
  return value;
}

export function readCapabilities(configDir) {
  const dir = path.join(configDir, "capabilities");
  const files = fs.existsSync(dir)
    ? fs
        .readdirSync(dir)
        .filter((name) => name.endsWith(".json"))
        .sort()
    : [];
  return files.map((name) => {
    const file = path.join(dir, name);
    const cap = readJson(file);
    const grants = [];
    const seen = new Set();
    for (const [kind, operations] of Object.entries(cap.grants ?? {})) {
      requireTexts(operations, `${name}: grants.${kind}`);
      for (const operation of operations) {
        const id = `${kind}|${operation}`;
        if (seen.has(id)) fail(`${name}: ${id} is granted twice`);
        seen.add(id);
        grants.push({ kind, operation });
      }
    }
    return {
      identifier: requireText(cap.identifier, `${name}: identifier`),
      windows: requireTexts(cap.windows, `${name}: windows`),
      localContentOnly: cap.localContentOnly !== false,
      grants,
      openerSchemes: requireTexts(cap.openerSchemes ?? [], `${name}: openerSchemes`),
    };
  });
}

export function readApp(configDir) {
  const app = readJson(path.join(configDir, "app.json"));
  requireText(app.displayName, "displayName");
  requireText(app.version, "version");
  requireText(app.identifier, "identifier");
  requireText(app.origin, "origin");
  requireText(app.package?.name, "package.name");
  requireText(app.package?.description, "package.description");
  requireTexts(app.contentSecurityPolicy, "contentSecurityPolicy");
  return app;
}
