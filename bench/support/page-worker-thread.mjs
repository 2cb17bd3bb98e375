// The thread behind `PageWorker`: the worker's global scope, then its module, then the messages
// that came while it loaded, in order.
import { parentPort, workerData } from "node:worker_threads";
import { pageModules, ROOT } from "./measure.mjs";

const scope = globalThis;
scope.self = scope;
scope.postMessage = (data, transfer) => parentPort.postMessage(data, transfer);
let queued = [];
parentPort.on("message", (data) => {
  if (queued) queued.push(data);
  else scope.onmessage?.({ data });
});
const server = await pageModules();
await server.ssrLoadModule(workerData.file.slice(ROOT.length));
const early = queued;
queued = null;
for (const data of early) scope.onmessage?.({ data });
