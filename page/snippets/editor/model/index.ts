export * from "./ai";
export * from "./draft";
export * from "./highlight";
export * from "./limits";
export * from "./save";
export { resolveFolderName } from "./text";
