// A shell that keeps the storage mirror in memory, for tests: its writes can be
// held open, or fail as a full disk or another device failure does.
import type { QuilletDesktop } from "../../bridge/desktop";
import { parseMirror, type MirrorFile } from "../mirrorFile";
import { registerStorageMirror } from "../storageMirror";
import { mirrorHeadReply } from "./mirrorHead";

export class FakeMirrorShell {
  /** The bytes the last confirmed write left "on disk". */
  bytes: Uint8Array | null = null;
  /** The error text the next writes reply with; empty: they succeed. */
  failWith = "";
  /** Set to hold every write until `release` is called. */
  hold = false;
  readonly saves: MirrorFile[] = [];
  /** The files kept aside, oldest first. */
  readonly aside: Uint8Array[] = [];
  /** How many times the whole file was read. */
  wholeReads = 0;
  private held: Array<() => void> = [];

  file(): MirrorFile | undefined {
    return this.bytes === null ? undefined : parseMirror(this.bytes);
  }

  release(): void {
    const waiting = this.held;
    this.held = [];
    for (const go of waiting) go();
  }

  heldCount(): number {
    return this.held.length;
  }

  /** The bridge of this shell; the page's writes go through its mirror, as they do at start. */
  bridge(extra: QuilletDesktop = {}): QuilletDesktop {
    registerStorageMirror();
    return {
      ...extra,
      mirrorSave: async (bytes) => {
        if (this.hold) await new Promise<void>((resolve) => this.held.push(resolve));
        if (this.failWith) throw new Error(this.failWith);
        this.bytes = bytes.slice();
        const file = parseMirror(bytes);
        if (file) this.saves.push(file);
      },
      mirrorRead: async () => {
        this.wholeReads += 1;
        return this.bytes === null ? null : this.bytes.slice();
      },
      mirrorReadHead: async () => (this.bytes === null ? null : mirrorHeadReply(this.bytes)),
      mirrorSetAside: async () => {
        if (this.bytes !== null) this.aside.push(this.bytes);
        this.bytes = null;
      },
      mirrorDropAside: async () => {
        this.aside.length = 0;
      },
    };
  }
}
