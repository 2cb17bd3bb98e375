// A Web Worker for the page's code under Node: a worker thread that loads the worker's module
// through Vite's SSR loader, as the page's bundle runs it in a worker of its own.
import { fileURLToPath } from "node:url";
import { Worker as Thread } from "node:worker_threads";

export class PageWorker {
  onmessage = null;
  onmessageerror = null;
  onerror = null;

  constructor(url) {
    this.thread = new Thread(new URL("./page-worker-thread.mjs", import.meta.url), {
      workerData: { file: fileURLToPath(url) },
    });
    this.thread.on("message", (data) => this.onmessage?.({ data }));
    this.thread.on("error", (error) => this.onerror?.({ error, preventDefault() {} }));
  }

  postMessage(data, transfer) {
    this.thread.postMessage(data, transfer);
  }

  terminate() {
    void this.thread.terminate();
  }
}
