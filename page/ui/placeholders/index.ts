export * from "./grammar";
export * from "./fill";
export * from "./valueMemory";
export * from "./valueMessages";
export * from "./valueStorage";
export type { NameMap } from "./nameMap";
