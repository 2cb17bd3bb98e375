// Record shapes of the two picture databases.

export const IMAGE_DB = "quillet-images";
export const THUMB_DB = "quillet-image-thumbs";
export const META_STORE = "meta";
export const BLOB_STORE = "blobs";
export const THUMB_STORE = "thumbs";
export const SETTINGS_ID = "settings";
export const FOLDERS_ID = "folders";

export const IMAGE_TYPES = ["image/png", "image/jpeg", "image/webp", "image/gif"] as const;
export type ImageType = (typeof IMAGE_TYPES)[number];
export const MAX_IMAGE_BYTES = 10_485_760;
export const MAX_IMAGE_FOLDERS = 30;
export const TITLE_MAX = 40;
export const FOLDER_NAME_MAX = 20;

export interface ImageMeta {
  id: string;
  title: string;
  type: string;
  size: number;
  width: number;
  height: number;
  createdAt: number;
  updatedAt: number;
  folder?: string;
  pinned?: true;
  lastUsedAt?: number;
  deletedAt?: number;
}

export interface ImageFolder {
  name: string;
  color?: string;
}

/** What `meta` (text ciphertext) and `blobs` (raw ciphertext) hold per record. */
export interface SealedImageRecord {
  id: string;
  iv: string;
  ciphertext: string | ArrayBuffer;
}

export interface SaltRecord {
  id: typeof SETTINGS_ID;
  salt: string;
}

export interface ThumbRecord {
  id: string;
  bytes: ArrayBuffer;
  type: string;
}

export function isReservedImageId(id: string): boolean {
  return id === SETTINGS_ID || id === FOLDERS_ID;
}
