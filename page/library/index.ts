export { type SharedLibrarySettingsProps } from "./SharedLibrarySettings";
export { useSharedLibrary, type SharedLibraryHub } from "./useSharedLibrary";
