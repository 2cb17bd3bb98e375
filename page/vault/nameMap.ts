// Maps keyed by placeholder names. Names are user text, so lookups go through
// own properties only: a placeholder called "constructor" or "__proto__" must
// not hit Object.prototype.

export type NameMap<T> = Readonly<Record<string, T>>;

export function entryOf<T>(map: NameMap<T>, name: string): T | undefined {
  return Object.hasOwn(map, name) ? map[name] : undefined;
}

/** A copy with `name` set; computed keys define own properties, "__proto__" included. */
export function withEntry<T>(map: NameMap<T>, name: string, value: T): Record<string, T> {
  return { ...map, [name]: value };
}

export function withoutEntry<T>(map: NameMap<T>, name: string): Record<string, T> {
  return Object.fromEntries(Object.entries(map).filter(([key]) => key !== name));
}
