/**
 * A listener for the startup-notification messages on the root window
 * (tests/programs/startup_listener.cpp): what a launcher's busy cursor or
 * "starting" entry waits for.
 */
import { spawn, type ChildProcess } from "node:child_process";
import { resolve } from "node:path";
import { createInterface } from "node:readline";

import { REPO } from "./harness";
import { until } from "./support-app";

const LISTENER = resolve(REPO, process.env.BUILD ?? "build", "quillett_startup_listener");

export class StartupListener {
  readonly messages: string[] = [];

  private constructor(private readonly child: ChildProcess) {}

  /** Resolves once the listener has selected the root window's messages. */
  static async start(): Promise<StartupListener> {
    const child = spawn(LISTENER, [], { stdio: ["ignore", "pipe", "inherit"] });
    const listener = new StartupListener(child);
    const lines = createInterface({ input: child.stdout! });
    const ready = new Promise<void>((resolveReady, reject) => {
      child.once("error", reject);
      child.once("exit", (code) => reject(new Error(`the listener ended (${String(code)})`)));
      lines.on("line", (line) => {
        if (line === "ready") resolveReady();
        else listener.messages.push(line);
      });
    });
    await ready;
    return listener;
  }

  /** Waits for the "remove" message that ends the launch with this ID. */
  async removed(id: string): Promise<void> {
    await until(`the end of the launch ${id}`, async () => {
      // The ID may be quoted (GTK quotes every value); ours need no escapes inside.
      const ends = this.messages.some(
        (m) => m === `remove: ID=${id}` || m === `remove: ID="${id}"`,
      );
      if (ends) return true;
      throw new Error(`messages so far: ${this.messages.join(" / ") || "none"}`);
    });
  }

  close(): void {
    this.child.kill();
  }
}
