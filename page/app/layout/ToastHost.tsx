// The one toast of the page, with the undo offer taking its place while it lasts.
import { AnimatePresence, motion } from "motion/react";
import { PresenceText, motionTokens, usePrefersReducedMotion } from "../../ui/motion";
import { undoOfferText, type Snippets } from "../../snippets";
import { Icon } from "../../ui/icons/Icon";
import { PICTURE_UNDO_TEXT, type ImageView } from "../../images";
import type { Hub } from "../useHub";

const morph = motionTokens.spring.morph;

export interface ToastHostProps {
  toast: Hub["toast"];
  images: Pick<ImageView, "pictureUndo" | "undoPictureTrash">;
  trash: Pick<Snippets["trash"], "undoTrash">;
}

export function ToastHost({ toast, images, trash }: ToastHostProps) {
  const reduced = usePrefersReducedMotion();
  const pictureOffer = images.pictureUndo;
  const offer = pictureOffer ?? toast.undoOffer;
  const text = pictureOffer
    ? PICTURE_UNDO_TEXT
    : toast.undoOffer
      ? undoOfferText(toast.undoOffer.ids.length)
      : toast.message;
  const tone = offer ? "ok" : toast.tone;
  const classes = ["toast"];
  if (tone === "error") classes.push("error");
  if (offer) classes.push("undo-toast");
  return (
    <div className="toast-host" role="status" aria-live="polite" aria-atomic="true">
      <AnimatePresence>
        {text !== "" && (
          <motion.div
            key="toast"
            className={classes.join(" ")}
            initial={reduced ? { opacity: 0 } : { opacity: 0, y: 12, scale: 0.96 }}
            animate={reduced ? { opacity: 1 } : { opacity: 1, y: 0, scale: 1 }}
            exit={{ opacity: 0, transition: { duration: motionTokens.duration.exit } }}
            transition={reduced ? { duration: 0 } : morph}
          >
            <span className="toast-mark" aria-hidden="true">
              {tone === "error" ? <b>!</b> : <Icon name="check" />}
            </span>
            <span className="toast-text">
              <AnimatePresence mode="popLayout" initial={false}>
                <PresenceText key={text}>{text}</PresenceText>
              </AnimatePresence>
            </span>
            {offer && (
              <button
                type="button"
                onClick={() => void (pictureOffer ? images.undoPictureTrash() : trash.undoTrash())}
              >
                撤销
              </button>
            )}
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}
