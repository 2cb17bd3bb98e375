// The head of the content panel: title, count and the list's switches.
import { ALL_PRODUCTS } from "../../vault/views";
import { SegmentedControl } from "../../ui/components";
import { folderOfView } from "../../vault/views";
import { productFilterChoices } from "../../import";
import { isBlankQuery, type Snippets } from "../../snippets";
import { DropdownMenu } from "../../ui/components/DropdownMenu";
import { Icon } from "../../ui/icons/Icon";
import { ImageSectionHead, type ImageView } from "../../images";
import type { WindowPlace } from "./windowPlace";

type HeadPlace = Pick<WindowPlace, "kind" | "view" | "imageView">;

function sectionTitle({ kind, view }: HeadPlace): string {
  switch (view) {
    case "all":
      return kind === "snippet" ? "全部话术" : "全部账号";
    case "pinned":
      return "收藏";
    case "recent":
      return "最近使用";
    case "trash":
      return "回收站";
    case "uncategorized":
      return "未分类";
  }
  return folderOfView(view) ?? "";
}

export interface SectionHeadProps {
  place: HeadPlace;
  snippets: Snippets;
  images: ImageView;
  editorOpen: boolean;
}

export function SectionHead({ place, snippets, images, editorOpen }: SectionHeadProps) {
  if (place.imageView) return <ImageSectionHead view={images} />;
  const snippet = place.kind === "snippet";
  const trash = place.view === "trash";
  const searching = !isBlankQuery(snippets.query);
  return (
    <div className="section-head">
      <h1 className="section-title">{sectionTitle(place)}</h1>
      <span className="section-count">{snippets.visible.length}</span>
      {snippet && searching && !trash && (
        <SegmentedControl
          className="scope-switch"
          label="搜索方式"
          options={[
            { value: "pinyin", label: "中文拼音" },
            { value: "english", label: "英文单词" },
          ]}
          value={snippets.englishSearch ? "english" : "pinyin"}
          onSelect={(value) => snippets.chooseSearchMethod(value === "english")}
        />
      )}
      {searching && place.view !== "all" && !trash && (
        <SegmentedControl
          className="scope-switch"
          label="搜索范围"
          options={[
            { value: "here", label: "此目录" },
            { value: "all", label: "全部目录" },
          ]}
          value={snippets.searchAllFolders ? "all" : "here"}
          onSelect={(value) => snippets.chooseSearchScope(value === "all")}
        />
      )}
      {snippet &&
        !trash &&
        snippets.expandedId !== "" &&
        !snippets.bulk.bulkMode &&
        !editorOpen && (
          <button type="button" onClick={snippets.collapseExpandedRow}>
            收起
          </button>
        )}
      {!trash && snippets.visible.length > 0 && !editorOpen && (
        <button
          type="button"
          className="select-toggle"
          aria-pressed={snippets.bulk.bulkMode}
          onClick={snippets.bulk.toggleBulkMode}
        >
          {snippets.bulk.bulkMode ? "取消选择" : "选择"}
        </button>
      )}
      {snippet && !trash && (
        <div className="product-filter">
          <button
            type="button"
            className={snippets.productFilter !== ALL_PRODUCTS ? "active" : undefined}
            aria-haspopup="menu"
            aria-expanded={snippets.productMenu}
            onClick={() => snippets.setProductMenu((open) => !open)}
          >
            {snippets.productFilter}
            <Icon name="chevronDown" />
          </button>
          {snippets.productMenu && (
            <DropdownMenu
              label="产品"
              className="in-place product-menu"
              style={{ top: "calc(100% + 4px)", right: 0 }}
            >
              {productFilterChoices.map((choice) => (
                <button
                  key={choice}
                  type="button"
                  role="menuitemradio"
                  aria-checked={choice === snippets.productFilter}
                  onClick={() => snippets.chooseProductFilter(choice)}
                >
                  {choice}
                  {choice === snippets.productFilter && <Icon name="check" className="check" />}
                </button>
              ))}
            </DropdownMenu>
          )}
        </div>
      )}
    </div>
  );
}
