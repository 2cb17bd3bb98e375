// The content panel's head in the image view: title, count, collapse, select and layout.
import { SegmentedControl } from "../../ui/components";
import { imageSectionTitle } from "../galleryModel/gallery";
import type { ImageView } from "./useImageView";

export function ImageSectionHead({ view }: { view: ImageView }) {
  const { library, counts } = view;
  const trash = library.filter === "trash";
  return (
    <div className="section-head">
      <h1 className="section-title">{imageSectionTitle(library.filter)}</h1>
      <span className="section-count">{counts.shown}</span>
      {counts.expanded && !view.selecting && (
        <button type="button" onClick={() => view.commands.current?.collapse()}>
          收起
        </button>
      )}
      {!trash && counts.shown > 0 && (
        <button
          type="button"
          className="select-toggle"
          aria-pressed={view.selecting}
          onClick={() => view.setSelecting(!view.selecting)}
        >
          {view.selecting ? "取消选择" : "选择"}
        </button>
      )}
      <SegmentedControl
        className="scope-switch"
        label="图片视图"
        options={[
          { value: "grid", label: "宫格" },
          { value: "list", label: "列表" },
        ]}
        value={view.layout}
        onSelect={view.setLayout}
      />
    </div>
  );
}
