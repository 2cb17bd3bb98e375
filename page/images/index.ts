export { useImageView, usePictureUndo, PICTURE_UNDO_TEXT, type ImageView } from "./useImageView";
export { ImageSidebar } from "./ImageSidebar";
export { ImageSectionHead } from "./ImageSectionHead";
export { miniGalleryStrips } from "./miniStrips";
export { userCompressionKey, writeCompressionKey } from "./compressionKey";
export { CompressionSettings } from "./CompressionSettings";
export { imageFolderBinding } from "./folderGroup";
export { displayedError, hasChineseText } from "./messages";
