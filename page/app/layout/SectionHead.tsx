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
      return hub.kind === "snippet" ? "全部话术" : "全部账号";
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
  const searching = !isBlankQuery(hub.snippets.query);
  const editorOpen = hub.editor.session !== null;
  return (
    <div className="section-head">
      <h1 className="section-title">{sectionTitle(hub)}</h1>
      <span className="section-count">{hub.snippets.visible.length}</span>
      {snippet && searching && !trash && (
        <SegmentedControl
          className="scope-switch"
          label="搜索方式"
          options={[
            { value: "pinyin", label: "中文拼音" },
            { value: "english", label: "英文单词" },
          ]}
          value={hub.snippets.englishSearch ? "english" : "pinyin"}
          onSelect={(value) => hub.snippets.chooseSearchMethod(value === "english")}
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
          value={hub.snippets.searchAllFolders ? "all" : "here"}
          onSelect={(value) => hub.snippets.chooseSearchScope(value === "all")}
        />
      )}
      {snippet &&
        !trash &&
        hub.snippets.expandedId !== "" &&
        !hub.snippets.bulk.bulkMode &&
        !editorOpen && (
          <button type="button" onClick={hub.snippets.collapseExpandedRow}>
            收起
          </button>
        )}
      {!trash && hub.snippets.visible.length > 0 && !editorOpen && (
        <button
          type="button"
          className="select-toggle"
          aria-pressed={hub.snippets.bulk.bulkMode}
          onClick={hub.snippets.bulk.toggleBulkMode}
        >
          {hub.snippets.bulk.bulkMode ? "取消选择" : "选择"}
        </button>
      )}
      {snippet && !trash && (
        <div className="product-filter">
          <button
            type="button"
            className={hub.snippets.productFilter !== ALL_PRODUCTS ? "active" : undefined}
            aria-haspopup="menu"
            aria-expanded={hub.snippets.productMenu}
            onClick={() => hub.snippets.setProductMenu((open) => !open)}
          >
            {hub.snippets.productFilter}
            <Icon name="chevronDown" />
          </button>
          {hub.snippets.productMenu && (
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
                  aria-checked={choice === hub.snippets.productFilter}
                  onClick={() => hub.snippets.chooseProductFilter(choice)}
                >
                  {choice}
                  {choice === hub.snippets.productFilter && <Icon name="check" className="check" />}
                </button>
              ))}
            </DropdownMenu>
          )}
        </div>
      )}
    </div>
  );
}
