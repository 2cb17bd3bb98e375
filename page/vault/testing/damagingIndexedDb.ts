// IndexedDB as WebKit behaves with a damaged database file or a full disk, over fake-indexeddb:
// the opening fails with a bare UnknownError, a damaged database is left out of the list of
// databases, and deleting one removes it for good.
import { IDBFactory } from "fake-indexeddb";

const UNABLE = "Unable to open database file on disk";

function refusedOpen(): IDBOpenDBRequest {
  const request = {
    error: new DOMException(UNABLE, "UnknownError"),
    onerror: null as ((this: IDBRequest, event: Event) => unknown) | null,
  };
  setTimeout(() => request.onerror?.call(request as unknown as IDBRequest, new Event("error")));
  return request as unknown as IDBOpenDBRequest;
}

export class DamagingIndexedDb {
  /** Databases whose file is damaged: they do not open until deleted. */
  readonly damaged = new Set<string>();
  /** A full disk: no database opens that is not open already. */
  full = false;
  readonly inner = new IDBFactory();

  /** The factory to install as `indexedDB`. */
  factory(): IDBFactory {
    const { inner } = this;
    const refuses = (name: string) => this.full || this.damaged.has(name);
    const factory: IDBFactory = {
      open: (name, version) => (refuses(name) ? refusedOpen() : inner.open(name, version)),
      deleteDatabase: (name) => {
        this.damaged.delete(name);
        return inner.deleteDatabase(name);
      },
      databases: async () =>
        (await inner.databases()).filter((info) => !this.damaged.has(info.name ?? "")),
      cmp: (a, b) => inner.cmp(a, b),
    };
    return factory;
  }
}
