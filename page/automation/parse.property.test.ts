// Commands come from any program on the machine: every JSON value is either a
// valid command or refused with a code and one of the channel's messages, and
// a refused or read-only command leaves the stored vault byte for byte.
import fc from "fast-check";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage, storageSnapshot } from "../storage/testing/memoryStorage";
import type { VaultItem } from "../vault/types";
import { createVaultStore } from "../vault/vaultStore";
import { handleAutomationCommand } from "./handle";
import { allowedFields, isReadOnlyAction, parseCommand, parseSecretExport } from "./parse";
import { AutomationCommandError, type AutomationResponse } from "./types";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const ERROR_CODES = [
  "CONFIRM_REQUIRED",
  "EMPTY_CONTENT",
  "EMPTY_TITLE",
  "INVALID_ACTION",
  "INVALID_COMMAND",
  "INVALID_FIELD",
  "INVALID_FOLDER",
  "INVALID_NUMBER",
  "INVALID_PASSWORD",
  "INVALID_SECRET_REFERENCE",
  "NOT_FOUND",
  "NO_CHANGES",
  "UNSUPPORTED_FIELD",
  "PERSIST_FAILED",
];
const actions = [...allowedFields.keys(), "secret-export"];
const fieldNames = [...new Set([...allowedFields.values()].flat()), "password", "confirmed"];

const loose = fc.oneof(fc.string(), fc.integer(), fc.boolean(), fc.constant(null), fc.jsonValue());
const fieldValue = fc.oneof(
  fc.constantFrom(
    "QL-0001",
    " ql-0002 ",
    "QL-1",
    "询盘接待",
    "报价成交",
    "nope",
    "",
    "long password",
  ),
  fc.constant(true),
  loose,
);
const commandLike = fc
  .tuple(
    fc.oneof(fc.constantFrom(...actions), loose),
    fc.dictionary(fc.oneof(fc.constantFrom(...fieldNames), fc.string()), fieldValue, {
      maxKeys: 4,
    }),
  )
  .map(([action, fields]) => ({ action, ...fields }));
const command = fc.oneof(commandLike, commandLike, loose);

describe("automation commands", () => {
  it("parse to an allowed action with its own fields, or refuse with a code", () => {
    fc.assert(
      fc.property(command, (candidate) => {
        try {
          if (parseSecretExport(candidate)) return;
          const parsed = parseCommand(candidate);
          const allowed = allowedFields.get(parsed.action);
          expect(allowed).toBeDefined();
          for (const name of Object.keys(parsed)) {
            if (name !== "action") expect(allowed).toContain(name);
          }
        } catch (error) {
          expect(error).toBeInstanceOf(AutomationCommandError);
          expect(ERROR_CODES).toContain((error as AutomationCommandError).code);
          expect((error as Error).message).not.toBe("");
        }
      }),
      { numRuns: 400 },
    );
  });
});

describe("automation requests", () => {
  beforeEach(() => vi.stubGlobal("indexedDB", new IDBFactory()));
  afterEach(() => vi.unstubAllGlobals());

  const items: VaultItem[] = [
    { id: "s1", kind: "snippet", label: "One", secret: "first", folder: "询盘接待" },
    { id: "n1", kind: "secret", label: "Key", secret: "abc", folder: "工作" },
  ];
  const request = fc.oneof(
    fc.record({ requestId: fc.string(), command }),
    fc.record({ requestId: loose, command }, { requiredKeys: [] }),
    loose,
  );

  it("get exactly one answer when they carry an id, and a refusal stores nothing", async () => {
    const storage = new MemoryStorage();
    const store = createVaultStore({ storage, bridge: () => undefined, lifecycle: {} });
    expect((await store.loadVaultOnStart()).ok).toBe(true);
    await store.commitVault((data) => ({ ...data, items }));

    await fc.assert(
      fc.asyncProperty(request, async (candidate) => {
        const before = storageSnapshot(storage);
        const writes = storage.writes.length;
        const answers: [string, AutomationResponse][] = [];
        await handleAutomationCommand(candidate, {
          store,
          notify: () => {},
          respond: (id, response) => answers.push([id, response]),
        });
        const id = (candidate as { requestId?: unknown } | null)?.requestId;
        if (typeof id !== "string") {
          expect(answers).toEqual([]);
        } else {
          expect(answers.map(([answered]) => answered)).toEqual([id]);
        }
        const response = answers[0]?.[1];
        const action = (candidate as { command?: { action?: unknown } } | null)?.command?.action;
        const readOnly = typeof action === "string" && isReadOnlyAction(action);
        if (!response || !response.ok || readOnly || action === "secret-export") {
          if (response && !response.ok) expect(ERROR_CODES).toContain(response.error.code);
          expect(storage.writes.length).toBe(writes);
          expect(storageSnapshot(storage)).toBe(before);
        }
      }),
      { numRuns: 200 },
    );
  });
});
