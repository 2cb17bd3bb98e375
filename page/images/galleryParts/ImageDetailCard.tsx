// The expanded picture: the picture itself, its facts and folder, and its actions or the
// rename form.
import type { RefObject } from "react";
import { imageFacts } from "../galleryModel/gallery";
import { Icon } from "../../ui/icons/Icon";
import { ImageMoveMenu } from "./ImageMoveMenu";
import { ImageRenameForm } from "./ImageRenameForm";
import type { ImageFolder, ImageMeta } from "../store/records";
import { folderLabelOf } from "../galleryModel/model";

export interface ImageDetailCardProps {
  image: ImageMeta;
  /** In the grid the card spans the whole row. */
  grid: boolean;
  cardRef: RefObject<HTMLDivElement | null>;
  pictureUrl: string | undefined;
  folders: readonly ImageFolder[];
  copied: boolean;
  renaming: boolean;
  /** The move menu while it is open, and whether it opens upwards. */
  moveMenu: { up: boolean } | null;
  openMoveMenu: (button: HTMLElement) => void;
  closeMoveMenu: () => void;
  moveTo: (folder: string | undefined) => void;
  startRename: () => void;
  cancelRename: () => void;
  saveTitle: (title: string) => Promise<void>;
  copy: () => void;
  togglePinned: () => void;
  trash: () => void;
}

export function ImageDetailCard(props: ImageDetailCardProps) {
  const { image } = props;
  return (
    <div
      ref={props.cardRef}
      className="row-detail image-detail"
      style={props.grid ? { gridColumn: "1 / -1" } : undefined}
    >
      <div className="row-detail-inner">
        <div className="image-detail-picture">
          {props.pictureUrl ? (
            <img src={props.pictureUrl} alt={image.title} />
          ) : (
            <span className="image-detail-loading">正在读取…</span>
          )}
        </div>
        <p className="image-facts">{imageFacts(image)}</p>
        <div className="image-folder-line">
          <span>目录</span>
          <span className="image-move-anchor">
            <button
              type="button"
              aria-haspopup="menu"
              onClick={(event) => props.openMoveMenu(event.currentTarget)}
            >
              {folderLabelOf(image, props.folders)}
            </button>
          </span>
        </div>
        {props.renaming ? (
          <ImageRenameForm
            title={image.title}
            onCancel={props.cancelRename}
            onSave={props.saveTitle}
          />
        ) : (
          <div className="row-actions image-actions">
            <button type="button" className="primary" onClick={props.copy}>
              {props.copied ? "已复制" : "复制"}
            </button>
            <button type="button" onClick={props.startRename}>
              改名
            </button>
            <button type="button" aria-pressed={image.pinned === true} onClick={props.togglePinned}>
              {image.pinned ? "已收藏" : "收藏"}
            </button>
            <span className="image-move-anchor">
              <button
                type="button"
                aria-label="更多操作"
                title="更多操作"
                aria-haspopup="menu"
                onClick={(event) => props.openMoveMenu(event.currentTarget)}
              >
                <Icon name="moreFine" />
              </button>
              {props.moveMenu && (
                <ImageMoveMenu
                  folders={props.folders}
                  current={image.folder}
                  upwards={props.moveMenu.up}
                  onClose={props.closeMoveMenu}
                  onMove={props.moveTo}
                />
              )}
            </span>
            <button type="button" className="danger" onClick={props.trash}>
              删除
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
