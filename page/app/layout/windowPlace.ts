// The hub's own state that the layout parts read: where the window is, and the moves to
// somewhere else.
import type { QuilletWindowMode } from "../../bridge/desktop";
import type { ItemKind, ViewId } from "../../vault/types";

export interface WindowPlace {
  kind: ItemKind;
  view: ViewId;
  imageView: boolean;
  /** The account page is on show (the account kind, not the pictures). */
  accountPage: boolean;
  /** A dialog keeps the window behind it inert. */
  shellInert: boolean;
  switchKind: (kind: ItemKind) => void;
  enterImageView: () => void;
  selectView: (view: ViewId) => void;
  switchWindowMode: (mode: QuilletWindowMode) => void;
}
