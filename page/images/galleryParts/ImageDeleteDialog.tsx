// The confirmation of a picture's permanent delete.
import { PermanentDeleteDialog } from "../../ui/components";
import { imageFacts } from "../galleryModel/gallery";
import type { ImageMeta } from "../store/records";

export interface ImageDeleteDialogProps {
  image: ImageMeta;
  close: () => void;
  /** Rejects when the picture was not removed. */
  confirm: () => Promise<void>;
}

export function ImageDeleteDialog({ image, close, confirm }: ImageDeleteDialogProps) {
  return (
    <PermanentDeleteDialog
      label="永久删除"
      title="永久删除这张图片？"
      text="删除后无法恢复。"
      name={image.title}
      detail={imageFacts(image)}
      failedText="删除失败，图片没有改动"
      close={close}
      confirm={confirm}
    />
  );
}
