export * from "./ai";
export * from "./draft";
export * from "./highlight";
export * from "./limits";
export * from "./save";
export { codePointLength, cutCodePoints, resolveFolderName } from "./text";
