// The head of the content panel: title, count and the list's switches.
import { ALL_PRODUCTS } from "../../vault/views";
import { SegmentedControl } from "../../ui/components";
import { folderOfView } from "../../vault/views";
import type { Hub } from "../useHub";
import { productFilterChoices } from "../../import";
import { isBlankQuery } from "../../snippets";
import { DropdownMenu } from "../../ui/components/DropdownMenu";
import { Icon } from "../../ui/icons/Icon";
import { ImageSectionHead } from "../../images";

export function sectionTitle(hub: Pick<Hub, "kind" | "view">): string {
  switch (hub.view) {
    case "all":
      return hub.kind === "snippet" ? "全部话术" : "全部" + "账号";
    case "pinned":
      return "收藏";
    case "recent":
      return "最近使用";
    case "trash":
      return "回收站";
    case "uncategorized":
      return "未分类";
  }
  return folderOfView(hub.view) ?? "";
}

export function SectionHead({ hub }: { hub: Hub }) {
  if (hub.imageView) return <ImageSectionHead view={hub.images} />;
  const snippet = hub.kind === "snippet";
  const trash = hub.view === "trash";
  const searching = !isBlankQuery(hub.query);
  const editorOpen = hub.editor !== null;
  return (
    <div className="section-head">
      <h1 className="section-title">{sectionTitle(hub)}</h1>
      <span className="section-count">{hub.visible.length}</span>
      {snippet && searching && !trash && (
        <SegmentedControl
          className="scope-switch"
          label="搜索方式"
          options={[
            { value: "pinyin", label: "中文拼音" },
            { value: "english", label: "英文单词" },
          ]}
          value={hub.englishSearch ? "english" : "pinyin"}
          onSelect={(value) => hub.chooseSearchMethod(value === "english")}
        />
      )}
      {searching && hub.view !== "all" && !trash && (
        <SegmentedControl
          className="scope-switch"
          label="搜索范围"
          options={[
            { value: "here", label: "此目录" },
            { value: "all", label: "全部目录" },
          ]}
          value={hub.searchAllFolders ? "all" : "here"}
          onSelect={(value) => hub.chooseSearchScope(value === "all")}
        />
      )}
      {snippet && !trash && hub.expandedId !== "" && !hub.bulkMode && !editorOpen && (
        <button type="button" onClick={hub.collapseExpandedRow}>
          收起
        </button>
      )}
      {!trash && hub.visible.length > 0 && !editorOpen && (
        <button
          type="button"
          className="select-toggle"
          aria-pressed={hub.bulkMode}
          onClick={hub.toggleBulkMode}
        >
          {hub.bulkMode ? "取消选择" : "选择"}
        </button>
      )}
      {snippet && !trash && (
        <div className="product-filter">
          <button
            type="button"
            className={hub.productFilter !== ALL_PRODUCTS ? "active" : undefined}
            aria-haspopup="menu"
            aria-expanded={hub.productMenu}
            onClick={() => hub.setProductMenu((open) => !open)}
          >
            {hub.productFilter}
            <Icon name="chevronDown" />
          </button>
          {hub.productMenu && (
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
                  aria-checked={choice === hub.productFilter}
                  onClick={() => hub.chooseProductFilter(choice)}
                >
                  {choice}
                  {choice === hub.productFilter && <Icon name="check" className="check" />}
                </button>
              ))}
            </DropdownMenu>
          )}
        </div>
      )}
    </div>
  );
}
