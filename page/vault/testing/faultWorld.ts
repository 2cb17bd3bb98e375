// A world for the stored records' fault model: local storage as WebKit keeps it
// (what the page sees in a run, and what is on disk for the next one), the
// shell's mirror file with every version it ever held, and the faults between
// them: writes dropped, mirror writes refused, a kill between any two writes, the
// mirror replaced by an older copy, a record damaged or lost on one side.
import type { QuilletDesktop } from "../../bridge/desktop";
import { parseMirror } from "../mirrorFile";
import { registerStorageMirror } from "../storageMirror";
import { mirrorHeadReply } from "./mirrorHead";
import { KEY_MIRROR_SEQ } from "../../storage/storageKeys";
import { MemoryStorage } from "../../storage/testing/memoryStorage";

/** Thrown into every step of a run the world killed; nothing of it reaches disk any more. */
export class Killed extends Error {
  constructor() {
    super("killed");
  }
}

/** Local storage of one run: every write reaches the page at once and the disk unless dropped. */
export class RunStorage extends MemoryStorage {
  constructor(
    private readonly world: FaultWorld,
    disk: Map<string, string>,
  ) {
    super(disk);
  }

  override clear(): void {
    for (const key of [...this.entries.keys()]) this.removeItem(key);
  }

  override removeItem(key: string): void {
    super.removeItem(key);
    this.world.persist(this, key, null);
  }

  override setItem(key: string, value: string): void {
    super.setItem(key, value);
    this.world.persist(this, key, String(value));
  }
}

/** The ways a write may fail to reach its disk. */
export interface WriteFaults {
  /** Local writes of records longer than this are dropped in silence (a nearly full disk). */
  dropLongerThan?: number;
  /** How many mirror writes still fail with no-space. */
  refuseMirrorWrites: number;
  /** The run dies after this many more writes (local or mirror); undefined: it lives. */
  killAfter?: number;
}

export class FaultWorld {
  /** Local storage as it is on disk. */
  readonly disk = new Map<string, string>();
  /** The mirror file on disk, and every version it held, oldest first. */
  mirror: Uint8Array | null = null;
  readonly mirrorHistory: Uint8Array[] = [];
  readonly aside: Uint8Array[] = [];
  faults: WriteFaults = { refuseMirrorWrites: 0 };
  private live: RunStorage | undefined;
  private dead = false;

  /** A new run over what is on disk; the last run, if any, is dead from now on. */
  start(): { storage: RunStorage; bridge: QuilletDesktop } {
    this.dead = false;
    this.faults = { refuseMirrorWrites: this.faults.refuseMirrorWrites };
    const storage = new RunStorage(this, this.disk);
    this.live = storage;
    // As the page does at start: its stores' writes go through the mirror.
    registerStorageMirror();
    return { storage, bridge: this.bridgeFor(storage) };
  }

  isDead(): boolean {
    return this.dead;
  }

  /** Counts one write against the kill; true when the run died at it (it does not land). */
  private step(): boolean {
    if (this.dead) return true;
    if (this.faults.killAfter === undefined) return false;
    if (this.faults.killAfter <= 0) {
      this.dead = true;
      return true;
    }
    this.faults.killAfter -= 1;
    return false;
  }

  persist(from: RunStorage, key: string, value: string | null): void {
    if (from !== this.live || this.step()) return;
    const limit = this.faults.dropLongerThan;
    if (value !== null && limit !== undefined && value.length > limit) return;
    if (value === null) this.disk.delete(key);
    else this.disk.set(key, value);
  }

  private bridgeFor(storage: RunStorage): QuilletDesktop {
    const own = () => storage === this.live && !this.dead;
    const never = () => new Promise<never>(() => {});
    return {
      mirrorSave: async (bytes) => {
        // A dead run's write fails rather than hanging, as the page's queues of store writes are
        // shared by every run of the model and a write that never settles would hold them up.
        if (!own() || this.step()) throw new Killed();
        if (this.faults.refuseMirrorWrites > 0) {
          this.faults.refuseMirrorWrites -= 1;
          throw new Error("no-space");
        }
        this.mirror = bytes.slice();
        this.mirrorHistory.push(this.mirror);
      },
      mirrorRead: async () => (this.mirror === null ? null : this.mirror.slice()),
      mirrorReadHead: async () => (this.mirror === null ? null : mirrorHeadReply(this.mirror)),
      mirrorSetAside: async () => {
        if (!own()) return never();
        if (this.mirror !== null) this.aside.push(this.mirror);
        this.mirror = null;
      },
      mirrorDropAside: async () => {
        if (!own()) return never();
        this.aside.length = 0;
      },
    };
  }

  /** The number local storage holds on disk. */
  diskSeq(): number {
    const value = Number(this.disk.get(KEY_MIRROR_SEQ));
    return Number.isSafeInteger(value) ? value : 0;
  }

  /**
   * Puts back a mirror file older than the number on disk says was confirmed: a copy that
   * carries that number itself cannot be told from today's. Only while local storage on disk
   * holds what today's file holds: where it is behind, today's file is the one copy of what was
   * confirmed, and putting an older one in its place loses it for good. False when none is put.
   */
  putBackOlderMirror(
    pick: number,
    holdsToday: (records: Record<string, string>) => boolean,
  ): boolean {
    const today = this.mirror === null ? undefined : parseMirror(this.mirror);
    if (today && !holdsToday(today.records)) return false;
    const seq = this.diskSeq();
    const older = this.mirrorHistory.filter((bytes) => (parseMirror(bytes)?.seq ?? 0) < seq);
    if (older.length === 0) return false;
    this.mirror = older[pick % older.length];
    return true;
  }
}

/** One character changed in the middle of a text, so it still looks like itself. */
export function damageText(text: string): string {
  if (text.length === 0) return "x";
  const at = Math.floor(text.length / 2);
  const flip = text[at] === "A" ? "B" : "A";
  return text.slice(0, at) + flip + text.slice(at + 1);
}
