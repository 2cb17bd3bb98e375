// The editor's folder rule.
import { normalizeFolderName } from "../../../vault/folders";

/** The folder a typed or stored folder name resolves to. */
export const resolveFolderName: (name: string) => string = normalizeFolderName;
