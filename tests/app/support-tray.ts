/**
 * A StatusNotifierWatcher stand-in on the session bus (the panel's part) and
 * a client of the application's tray item and its dbusmenu.
 */
import { DBusConnection, variant, type DBusValue, type Variant } from "./support-dbus";
import { WAIT_MS } from "./deadlines";
import { until } from "./support-app";

const WATCHER = "org.kde.StatusNotifierWatcher";
const WATCHER_PATH = "/StatusNotifierWatcher";
const ITEM = "org.kde.StatusNotifierItem";
const MENU = "com.canonical.dbusmenu";

function sessionAddress(): string {
  const address = process.env.DBUS_SESSION_BUS_ADDRESS;
  if (!address) throw new Error("no session bus: run under scripts/with-display");
  return address;
}

interface Registration {
  sender: string;
  service: string;
}

export class WatcherStandIn {
  readonly registrations: Registration[] = [];

  private constructor(readonly bus: DBusConnection) {}

  static async start(): Promise<WatcherStandIn> {
    const bus = await DBusConnection.connect(sessionAddress());
    const watcher = new WatcherStandIn(bus);
    bus.serve(
      WATCHER_PATH,
      WATCHER,
      {
        RegisterStatusNotifierItem: (call) => {
          const service = call.body[0] as string;
          watcher.registrations.push({ sender: call.sender ?? "", service });
          bus.emit(WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered", "s", [service]);
        },
        RegisterStatusNotifierHost: () => {},
      },
      {
        RegisteredStatusNotifierItems: () =>
          variant(
            "as",
            watcher.registrations.map((r) => r.service),
          ),
        IsStatusNotifierHostRegistered: () => variant("b", true),
        ProtocolVersion: () => variant("i", 0),
      },
    );
    await bus.requestName(WATCHER);
    return watcher;
  }

  /** The tray item registered by process `pid`. */
  async itemOf(pid: number, timeoutMs = WAIT_MS): Promise<TrayItem> {
    const name = await until(
      `a tray item of process ${pid}`,
      async () => {
        for (const { sender } of this.registrations) {
          if ((await this.bus.pidOf(sender).catch(() => -1)) === pid) return sender;
        }
        return null;
      },
      timeoutMs,
    );
    return new TrayItem(this.bus, name);
  }

  close(): void {
    this.bus.close();
  }
}

export interface MenuEntry {
  id: number;
  label?: string;
  type?: string;
}

function propertiesOf(list: DBusValue): Map<string, DBusValue> {
  return new Map(
    (list as DBusValue[][]).map(([key, value]) => [key as string, (value as Variant).value]),
  );
}

export class TrayItem {
  constructor(
    private readonly bus: DBusConnection,
    readonly name: string,
  ) {}

  async property(property: string): Promise<DBusValue> {
    const [value] = await this.bus.call({
      destination: this.name,
      path: "/StatusNotifierItem",
      interface: "org.freedesktop.DBus.Properties",
      member: "Get",
      signature: "ss",
      body: [ITEM, property],
    });
    return (value as Variant).value;
  }

  /** The tooltip's title. */
  async tooltip(): Promise<string> {
    const [, , title] = (await this.property("ToolTip")) as DBusValue[];
    return title as string;
  }

  /** A left click on the icon. */
  async activate(): Promise<void> {
    await this.bus.call({
      destination: this.name,
      path: "/StatusNotifierItem",
      interface: ITEM,
      member: "Activate",
      signature: "ii",
      body: [0, 0],
    });
  }

  async menu(): Promise<MenuEntry[]> {
    const path = (await this.property("Menu")) as string;
    const [, layout] = await this.bus.call({
      destination: this.name,
      path,
      interface: MENU,
      member: "GetLayout",
      signature: "iias",
      body: [0, -1, []],
    });
    const [, , children] = layout as DBusValue[];
    return (children as Variant[]).map((child) => {
      const [id, props] = child.value as DBusValue[];
      const map = propertiesOf(props);
      return {
        id: id as number,
        label: map.get("label") as string | undefined,
        type: map.get("type") as string | undefined,
      };
    });
  }

  /** Clicks the menu entry labelled `label`. */
  async click(label: string): Promise<void> {
    const path = (await this.property("Menu")) as string;
    const entry = (await this.menu()).find((e) => e.label === label);
    if (!entry) throw new Error(`no menu entry ${label}`);
    await this.bus.call({
      destination: this.name,
      path,
      interface: MENU,
      member: "Event",
      signature: "isvu",
      body: [entry.id, "clicked", variant("i", 0), 0],
    });
  }
}
