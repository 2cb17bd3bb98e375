export {
  openImageStore,
  imageStoreFor,
  DEFAULT_IMAGE_TITLE,
  type ImageStore,
  type ImageStoreDeps,
} from "./imageStore";
export {
  IMAGE_DB,
  THUMB_DB,
  META_STORE,
  BLOB_STORE,
  THUMB_STORE,
  SETTINGS_ID,
  FOLDERS_ID,
  IMAGE_TYPES,
  MAX_IMAGE_BYTES,
  isReservedImageId,
  type ImageMeta,
  type ImageFolder,
  type SealedImageRecord,
  type SaltRecord,
  type ThumbRecord,
} from "./records";
export { deriveImageKey, imageAad, openImageRecord } from "./sealing";
export { checkImageFile, imageSize, makeThumbnail, toPngBytes } from "./pictures";
export { clipImageTitle, imageFolderName } from "./names";
export { trackImageOps, waitForImageOps } from "./tracking";
export { expiredImages } from "./expiry";
export { imageMessages, unreadableImageText, displayedError } from "./messages";
