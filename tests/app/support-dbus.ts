/**
 * A small D-Bus client over a Unix socket for the whole-application tests:
 * enough of the wire protocol to own names, serve stand-in objects, call the
 * application's objects and send signals (little-endian messages only).
 */
import { spawn, type ChildProcess } from "node:child_process";
import { createConnection, type Socket } from "node:net";
import { createInterface } from "node:readline";

import { WAIT_MS } from "./deadlines";

export interface Variant {
  signature: string;
  value: DBusValue;
}

export type DBusValue = number | bigint | boolean | string | Variant | DBusValue[];

export interface DBusMessage {
  type: number;
  flags: number;
  serial: number;
  path?: string;
  interface?: string;
  member?: string;
  errorName?: string;
  replySerial?: number;
  destination?: string;
  sender?: string;
  signature: string;
  body: DBusValue[];
}

export interface Reply {
  signature: string;
  body: DBusValue[];
}

export type MethodHandler = (message: DBusMessage) => Reply | void;

export class DBusError extends Error {
  constructor(
    readonly errorName: string,
    message: string,
  ) {
    super(`${errorName}: ${message}`);
  }
}

const METHOD_CALL = 1;
const METHOD_RETURN = 2;
const ERROR = 3;
const SIGNAL = 4;
const NO_REPLY_EXPECTED = 1;

const BUS = {
  destination: "org.freedesktop.DBus",
  path: "/org/freedesktop/DBus",
  interface: "org.freedesktop.DBus",
};

export function variant(signature: string, value: DBusValue): Variant {
  return { signature, value };
}

function isVariant(value: DBusValue): value is Variant {
  return typeof value === "object" && !Array.isArray(value) && "signature" in value;
}

function alignmentOf(code: string): number {
  switch (code) {
    case "y":
    case "g":
    case "v":
      return 1;
    case "n":
    case "q":
      return 2;
    case "x":
    case "t":
    case "d":
    case "(":
    case "{":
      return 8;
    default:
      return 4;
  }
}

/** The end (exclusive) of the single complete type starting at `start`. */
function typeEnd(signature: string, start: number): number {
  const code = signature[start];
  if (code === "a") return typeEnd(signature, start + 1);
  if (code === "(" || code === "{") {
    const close = code === "(" ? ")" : "}";
    let at = start + 1;
    while (signature[at] !== close) {
      if (at >= signature.length) throw new Error(`bad signature ${signature}`);
      at = typeEnd(signature, at);
    }
    return at + 1;
  }
  if (code === undefined) throw new Error(`bad signature ${signature}`);
  return start + 1;
}

export function splitSignature(signature: string): string[] {
  const types: string[] = [];
  for (let at = 0; at < signature.length;) {
    const end = typeEnd(signature, at);
    types.push(signature.slice(at, end));
    at = end;
  }
  return types;
}

class Writer {
  private buffer = Buffer.alloc(256);
  length = 0;

  constructor(private readonly base = 0) {}

  private reserve(bytes: number): void {
    if (this.length + bytes <= this.buffer.length) return;
    const next = Buffer.alloc(Math.max(this.buffer.length * 2, this.length + bytes));
    this.buffer.copy(next, 0, 0, this.length);
    this.buffer = next;
  }

  align(to: number): void {
    while ((this.base + this.length) % to !== 0) this.byte(0);
  }

  byte(value: number): void {
    this.reserve(1);
    this.buffer.writeUInt8(value, this.length);
    this.length += 1;
  }

  uint32At(offset: number, value: number): void {
    this.buffer.writeUInt32LE(value, offset);
  }

  bytes(data: Buffer): void {
    this.reserve(data.length);
    data.copy(this.buffer, this.length);
    this.length += data.length;
  }

  write(type: string, value: DBusValue): void {
    const code = type[0];
    this.align(alignmentOf(code));
    this.reserve(8);
    const at = this.length;
    switch (code) {
      case "y":
        this.byte(Number(value));
        return;
      case "b":
        this.buffer.writeUInt32LE(value ? 1 : 0, at);
        this.length += 4;
        return;
      case "n":
        this.buffer.writeInt16LE(Number(value), at);
        this.length += 2;
        return;
      case "q":
        this.buffer.writeUInt16LE(Number(value), at);
        this.length += 2;
        return;
      case "i":
        this.buffer.writeInt32LE(Number(value), at);
        this.length += 4;
        return;
      case "u":
      case "h":
        this.buffer.writeUInt32LE(Number(value), at);
        this.length += 4;
        return;
      case "x":
        this.buffer.writeBigInt64LE(BigInt(value as number | bigint), at);
        this.length += 8;
        return;
      case "t":
        this.buffer.writeBigUInt64LE(BigInt(value as number | bigint), at);
        this.length += 8;
        return;
      case "d":
        this.buffer.writeDoubleLE(Number(value), at);
        this.length += 8;
        return;
      case "s":
      case "o": {
        const text = Buffer.from(String(value), "utf8");
        this.buffer.writeUInt32LE(text.length, at);
        this.length += 4;
        this.bytes(text);
        this.byte(0);
        return;
      }
      case "g": {
        const text = Buffer.from(String(value), "utf8");
        this.byte(text.length);
        this.bytes(text);
        this.byte(0);
        return;
      }
      case "v": {
        if (!isVariant(value)) throw new Error("a variant needs a signature");
        this.write("g", value.signature);
        this.write(value.signature, value.value);
        return;
      }
      case "a": {
        const element = type.slice(1);
        const lengthAt = this.length;
        this.buffer.writeUInt32LE(0, at);
        this.length += 4;
        this.align(alignmentOf(element[0]));
        const start = this.length;
        for (const item of value as DBusValue[]) this.write(element, item);
        this.uint32At(lengthAt, this.length - start);
        return;
      }
      case "(":
      case "{": {
        const fields = splitSignature(type.slice(1, -1));
        const items = value as DBusValue[];
        fields.forEach((field, k) => this.write(field, items[k]));
        return;
      }
      default:
        throw new Error(`cannot write type ${type}`);
    }
  }

  result(): Buffer {
    return this.buffer.subarray(0, this.length);
  }
}

class Reader {
  constructor(
    private readonly buffer: Buffer,
    public at: number,
    private readonly base: number,
  ) {}

  private align(to: number): void {
    while ((this.at - this.base) % to !== 0) this.at += 1;
  }

  read(type: string): DBusValue {
    const code = type[0];
    this.align(alignmentOf(code));
    const at = this.at;
    switch (code) {
      case "y":
        this.at += 1;
        return this.buffer.readUInt8(at);
      case "b":
        this.at += 4;
        return this.buffer.readUInt32LE(at) !== 0;
      case "n":
        this.at += 2;
        return this.buffer.readInt16LE(at);
      case "q":
        this.at += 2;
        return this.buffer.readUInt16LE(at);
      case "i":
        this.at += 4;
        return this.buffer.readInt32LE(at);
      case "u":
      case "h":
        this.at += 4;
        return this.buffer.readUInt32LE(at);
      case "x":
        this.at += 8;
        return this.buffer.readBigInt64LE(at);
      case "t":
        this.at += 8;
        return this.buffer.readBigUInt64LE(at);
      case "d":
        this.at += 8;
        return this.buffer.readDoubleLE(at);
      case "s":
      case "o": {
        const length = this.buffer.readUInt32LE(at);
        this.at = at + 4 + length + 1;
        return this.buffer.toString("utf8", at + 4, at + 4 + length);
      }
      case "g": {
        const length = this.buffer.readUInt8(at);
        this.at = at + 1 + length + 1;
        return this.buffer.toString("utf8", at + 1, at + 1 + length);
      }
      case "v": {
        const signature = this.read("g") as string;
        return variant(signature, this.read(signature));
      }
      case "a": {
        const element = type.slice(1);
        const length = this.buffer.readUInt32LE(at);
        this.at += 4;
        this.align(alignmentOf(element[0]));
        const end = this.at + length;
        const items: DBusValue[] = [];
        while (this.at < end) items.push(this.read(element));
        return items;
      }
      case "(":
      case "{":
        return splitSignature(type.slice(1, -1)).map((field) => this.read(field));
      default:
        throw new Error(`cannot read type ${type}`);
    }
  }
}

const FIELD = {
  path: 1,
  interface: 2,
  member: 3,
  errorName: 4,
  replySerial: 5,
  destination: 6,
  sender: 7,
  signature: 8,
} as const;

const FIELD_TYPE: Record<number, string> = {
  1: "o",
  2: "s",
  3: "s",
  4: "s",
  5: "u",
  6: "s",
  7: "s",
  8: "g",
};

function encode(message: DBusMessage): Buffer {
  const body = new Writer();
  splitSignature(message.signature).forEach((type, k) => body.write(type, message.body[k]));
  const fields: DBusValue[] = [];
  for (const [key, code] of Object.entries(FIELD)) {
    const value = message[key as keyof typeof FIELD];
    if (value === undefined || (key === "signature" && value === "")) continue;
    fields.push([code, variant(FIELD_TYPE[code], value)]);
  }
  const header = new Writer();
  for (const byte of [0x6c, message.type, message.flags, 1]) header.byte(byte);
  header.write("u", body.length);
  header.write("u", message.serial);
  header.write("a(yv)", fields);
  header.align(8);
  return Buffer.concat([header.result(), body.result()]);
}

/** The length of the first complete message in `buffer`, or 0 when more is needed. */
function frameLength(buffer: Buffer): number {
  if (buffer.length < 16) return 0;
  if (buffer[0] !== 0x6c) throw new Error("only little-endian messages are understood");
  const fieldsLength = buffer.readUInt32LE(12);
  const headerEnd = 16 + fieldsLength;
  const bodyStart = headerEnd + ((8 - (headerEnd % 8)) % 8);
  const total = bodyStart + buffer.readUInt32LE(4);
  return buffer.length >= total ? total : 0;
}

function decode(frame: Buffer): DBusMessage {
  const fieldsReader = new Reader(frame, 12, 0);
  const fields = fieldsReader.read("a(yv)") as DBusValue[][];
  const message: DBusMessage = {
    type: frame[1],
    flags: frame[2],
    serial: frame.readUInt32LE(8),
    signature: "",
    body: [],
  };
  const names = Object.fromEntries(Object.entries(FIELD).map(([name, code]) => [code, name]));
  for (const [code, value] of fields) {
    const name = names[code as number] as keyof typeof FIELD | undefined;
    if (!name) continue;
    const inner = (value as Variant).value;
    if (name === "replySerial") message.replySerial = inner as number;
    else message[name] = inner as string;
  }
  const headerEnd = fieldsReader.at;
  const bodyStart = headerEnd + ((8 - (headerEnd % 8)) % 8);
  const body = new Reader(frame, bodyStart, bodyStart);
  message.body = splitSignature(message.signature).map((type) => body.read(type));
  return message;
}

function socketPathOf(address: string): string {
  for (const entry of address.split(";")) {
    const [transport, rest = ""] = entry.split(":", 2);
    if (transport !== "unix") continue;
    const keys = new Map(
      rest.split(",").map((pair) => {
        const at = pair.indexOf("=");
        return [pair.slice(0, at), decodeURIComponent(pair.slice(at + 1))] as const;
      }),
    );
    if (keys.has("path")) return keys.get("path")!;
    if (keys.has("abstract")) return `\0${keys.get("abstract")}`;
  }
  throw new Error(`no unix socket in bus address ${address}`);
}

interface Served {
  methods: Record<string, MethodHandler>;
  properties: Record<string, () => Variant>;
}

/** One connection to a message bus. */
export class DBusConnection {
  uniqueName = "";
  private serial = 0;
  private input = Buffer.alloc(0);
  private readonly pending = new Map<
    number,
    { resolve: (reply: DBusMessage) => void; reject: (error: Error) => void }
  >();
  private readonly objects = new Map<string, Map<string, Served>>();

  private constructor(private readonly socket: Socket) {}

  static async connect(address: string): Promise<DBusConnection> {
    const socket = createConnection({ path: socketPathOf(address) });
    await new Promise<void>((resolve, reject) => {
      socket.once("connect", resolve);
      socket.once("error", reject);
    });
    const uid = Buffer.from(String(process.getuid?.() ?? 0)).toString("hex");
    socket.write(Buffer.from([0]));
    socket.write(`AUTH EXTERNAL ${uid}\r\n`);
    const line = await new Promise<string>((resolve, reject) => {
      let text = "";
      const onData = (chunk: Buffer) => {
        text += chunk.toString("latin1");
        const end = text.indexOf("\r\n");
        if (end < 0) return;
        socket.off("data", onData);
        resolve(text.slice(0, end));
      };
      socket.on("data", onData);
      socket.once("error", reject);
    });
    if (!line.startsWith("OK ")) throw new Error(`bus refused authentication: ${line}`);
    socket.write("BEGIN\r\n");
    const connection = new DBusConnection(socket);
    socket.on("data", (chunk: Buffer) => connection.receive(chunk));
    socket.on("close", () => connection.failPending(new Error("bus connection closed")));
    const [name] = await connection.call({ ...BUS, member: "Hello" });
    connection.uniqueName = name as string;
    return connection;
  }

  close(): void {
    this.socket.destroy();
  }

  private failPending(error: Error): void {
    for (const waiter of this.pending.values()) waiter.reject(error);
    this.pending.clear();
  }

  private send(message: Omit<DBusMessage, "serial" | "sender">): number {
    const serial = ++this.serial;
    this.socket.write(encode({ ...message, serial }));
    return serial;
  }

  private receive(chunk: Buffer): void {
    this.input = Buffer.concat([this.input, chunk]);
    for (let length = frameLength(this.input); length > 0; length = frameLength(this.input)) {
      const frame = this.input.subarray(0, length);
      this.input = this.input.subarray(length);
      this.dispatch(decode(frame));
    }
  }

  private dispatch(message: DBusMessage): void {
    if (message.type === METHOD_RETURN || message.type === ERROR) {
      const waiter = this.pending.get(message.replySerial ?? -1);
      if (!waiter) return;
      this.pending.delete(message.replySerial!);
      waiter.resolve(message);
    } else if (message.type === METHOD_CALL) {
      this.answer(message);
    }
  }

  private answer(call: DBusMessage): void {
    const reply = (result: Reply) => {
      if (call.flags & NO_REPLY_EXPECTED) return;
      this.send({
        type: METHOD_RETURN,
        flags: NO_REPLY_EXPECTED,
        replySerial: call.serial,
        destination: call.sender,
        ...result,
      });
    };
    const fail = (name: string, text: string) => {
      if (call.flags & NO_REPLY_EXPECTED) return;
      this.send({
        type: ERROR,
        flags: NO_REPLY_EXPECTED,
        replySerial: call.serial,
        destination: call.sender,
        errorName: name,
        signature: "s",
        body: [text],
      });
    };
    const interfaces = this.objects.get(call.path ?? "");
    if (interfaces && call.interface === "org.freedesktop.DBus.Properties") {
      const [name, property] = call.body as string[];
      const served = interfaces.get(name);
      if (call.member === "Get" && served?.properties[property]) {
        reply({ signature: "v", body: [served.properties[property]()] });
        return;
      }
      if (call.member === "GetAll" && served) {
        const all = Object.entries(served.properties).map(([key, get]) => [key, get()]);
        reply({ signature: "a{sv}", body: [all] });
        return;
      }
      fail("org.freedesktop.DBus.Error.UnknownProperty", `no property ${property}`);
      return;
    }
    const handler = interfaces?.get(call.interface ?? "")?.methods[call.member ?? ""];
    if (!handler) {
      fail("org.freedesktop.DBus.Error.UnknownMethod", `no method ${call.member}`);
      return;
    }
    try {
      reply(handler(call) ?? { signature: "", body: [] });
    } catch (error) {
      if (error instanceof DBusError) fail(error.errorName, error.message);
      else fail("org.freedesktop.DBus.Error.Failed", String(error));
    }
  }

  async call(options: {
    destination: string;
    path: string;
    interface: string;
    member: string;
    signature?: string;
    body?: DBusValue[];
    timeoutMs?: number;
  }): Promise<DBusValue[]> {
    const { timeoutMs = WAIT_MS, signature = "", body = [], ...address } = options;
    const serial = this.send({ type: METHOD_CALL, flags: 0, signature, body, ...address });
    const reply = await new Promise<DBusMessage>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(serial);
        reject(new Error(`${options.member} got no reply`));
      }, timeoutMs);
      this.pending.set(serial, {
        resolve: (message) => {
          clearTimeout(timer);
          resolve(message);
        },
        reject: (error) => {
          clearTimeout(timer);
          reject(error);
        },
      });
    });
    if (reply.type === ERROR) {
      throw new DBusError(reply.errorName ?? "unknown", String(reply.body[0] ?? ""));
    }
    return reply.body;
  }

  /** Owns `name` (without queueing); fails when another connection has it. */
  async requestName(name: string): Promise<void> {
    const [code] = await this.call({
      ...BUS,
      member: "RequestName",
      signature: "su",
      body: [name, 4],
    });
    if (code !== 1) throw new Error(`cannot own ${name} (${String(code)})`);
  }

  async releaseName(name: string): Promise<void> {
    await this.call({ ...BUS, member: "ReleaseName", signature: "s", body: [name] });
  }

  /** The process id behind a connection's name. */
  async pidOf(name: string): Promise<number> {
    const [pid] = await this.call({
      ...BUS,
      member: "GetConnectionUnixProcessID",
      signature: "s",
      body: [name],
    });
    return pid as number;
  }

  serve(
    path: string,
    iface: string,
    methods: Record<string, MethodHandler>,
    properties: Record<string, () => Variant> = {},
  ): void {
    let interfaces = this.objects.get(path);
    if (!interfaces) {
      interfaces = new Map();
      this.objects.set(path, interfaces);
    }
    interfaces.set(iface, { methods, properties });
  }

  emit(path: string, iface: string, member: string, signature = "", body: DBusValue[] = []): void {
    this.send({
      type: SIGNAL,
      flags: NO_REPLY_EXPECTED,
      path,
      interface: iface,
      member,
      signature,
      body,
    });
  }

  /** Waits until the bus has handled everything sent before. */
  async roundTrip(): Promise<void> {
    await this.call({ ...BUS, member: "GetId" });
  }
}

/** A dbus-daemon of the test's own (for example one posing as the system bus). */
export class PrivateBus {
  private constructor(
    private readonly child: ChildProcess,
    readonly address: string,
  ) {}

  static async start(configFile: string): Promise<PrivateBus> {
    const child = spawn(
      "dbus-daemon",
      [`--config-file=${configFile}`, "--print-address", "--nofork"],
      { stdio: ["ignore", "pipe", "ignore"] },
    );
    const lines = createInterface({ input: child.stdout! });
    const address = await new Promise<string>((resolve, reject) => {
      lines.once("line", resolve);
      child.once("error", reject);
      child.once("exit", (code) => reject(new Error(`dbus-daemon ended (${String(code)})`)));
    });
    lines.close();
    return new PrivateBus(child, address.trim());
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null) return;
    const ended = new Promise((resolve) => this.child.once("exit", resolve));
    this.child.kill("SIGTERM");
    await ended;
  }
}
