// The search box of both layouts.
import type { Hub } from "../useHub";
import { Icon } from "../../ui/icons/Icon";

export function searchLabel(hub: Hub) {
  if (hub.imageView) return "搜索图片标题";
  if (hub.accountPage && (hub.view === "all" || hub.view === "pinned" || hub.view === "recent")) {
    return "搜索名称、网站、用户名";
  }
  if (hub.view === "trash") return "搜索回收站";
  if (hub.kind === "secret") return "搜索账号标题";
  if (hub.snippets.englishSearch) return "搜索英文单词";
  return "搜索标题、编号或内容";
}

export function SearchBox({ hub, mini = false }: { hub: Hub; mini?: boolean }) {
  const label = searchLabel(hub);
  const miniText = hub.imageView ? "搜索图片" : hub.kind === "secret" ? "搜索账号" : "搜索话术";
  const placeholder = mini ? miniText : label;
  return (
    <label className="native-search">
      <Icon name="search" />
      <input
        ref={hub.searchRef}
        type="search"
        aria-label={label}
        placeholder={placeholder}
        value={hub.snippets.query}
        disabled={hub.accountArea.showLockScreen}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => hub.snippets.setQuery(event.target.value)}
        onKeyDown={hub.handleListKeys}
      />
    </label>
  );
}
