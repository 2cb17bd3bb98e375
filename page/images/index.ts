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
export { useImageLibrary, type ImageLibrary } from "./useImageLibrary";
export { useImageView, usePictureUndo, PICTURE_UNDO_TEXT, type ImageView } from "./useImageView";
export { ImageGallery, type GalleryCommands, type GalleryCounts } from "./ImageGallery";
export { ImageSidebar } from "./ImageSidebar";
export { ImageMoveMenu } from "./ImageMoveMenu";
export { ImageRenameForm } from "./ImageRenameForm";
export { ImageDeleteDialog } from "./ImageDeleteDialog";
export {
  validImageFilter,
  filterImages,
  imageFolderCounts,
  imageSectionTitle,
  pastedImageTitle,
  folderFilter,
  folderOfFilter,
} from "./gallery";
export { ImageSectionHead } from "./ImageSectionHead";
export { miniGalleryStrips } from "./miniStrips";
export {
  compressForStore,
  builtinCompressionKeys,
  compressionMessages,
  type CompressOutcome,
  type CompressReply,
  type CompressDeps,
} from "./compression";
export { userCompressionKey, writeCompressionKey } from "./compressionKey";
export { monthlyCompressions, monthKey, MONTHLY_COMPRESSIONS } from "./compressionUsage";
export { formatBytes } from "./storeOutcome";
export { CompressionSettings } from "./CompressionSettings";
export { imageFolderBinding, FOLDER_NOT_SAVED, type ImageFolderLibrary } from "./folderGroup";
