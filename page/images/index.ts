export {
  useImageView,
  usePictureUndo,
  PICTURE_UNDO_TEXT,
  type ImageView,
} from "./gallery/useImageView";
export { ImageSidebar } from "./sidebar/ImageSidebar";
export { ImageSectionHead } from "./gallery/ImageSectionHead";
export { miniGalleryStrips } from "./gallery/miniStrips";
export {
  compressionKeyRecord,
  userCompressionKey,
  writeCompressionKey,
} from "./compression/compressionKey";
export { CompressionSettings } from "./compression/CompressionSettings";
export { imageFolderBinding } from "./sidebar/folderGroup";
export { displayedError, hasChineseText } from "./store/messages";
export { metaRecordsOpenWith } from "./store/sealing";
export { addBackStoredPictures } from "./store/addBack";
