export * from "../../vault/placeholders";
export * from "./fill";
export * from "./valueMemory";
export * from "./valueMessages";
export * from "./valueStorage";
export type { NameMap } from "../../vault/nameMap";
