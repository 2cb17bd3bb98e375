// The search box of both layouts.
import type { KeyboardEventHandler, RefObject } from "react";
import type { Snippets } from "../../snippets";
import { Icon } from "../../ui/icons/Icon";
import type { WindowPlace } from "./windowPlace";

type SearchPlace = Pick<WindowPlace, "kind" | "view" | "imageView" | "accountPage">;

function searchLabel(place: SearchPlace, englishSearch: boolean) {
  if (place.imageView) return "搜索图片标题";
  if (
    place.accountPage &&
    (place.view === "all" || place.view === "pinned" || place.view === "recent")
  ) {
    return "搜索名称、网站、用户名";
  }
  if (place.view === "trash") return "搜索回收站";
  if (place.kind === "secret") return "搜索账号标题";
  if (englishSearch) return "搜索英文单词";
  return "搜索标题、编号或内容";
}

export interface SearchBoxProps {
  place: SearchPlace;
  snippets: Pick<Snippets, "query" | "setQuery" | "englishSearch">;
  /** The account lock screen is on show: nothing to search. */
  locked: boolean;
  inputRef: RefObject<HTMLInputElement | null>;
  onKeyDown: KeyboardEventHandler<HTMLInputElement>;
  mini?: boolean;
}

export function SearchBox(props: SearchBoxProps) {
  const { place, snippets, locked, inputRef, onKeyDown, mini = false } = props;
  const label = searchLabel(place, snippets.englishSearch);
  const miniText = place.imageView ? "搜索图片" : place.kind === "secret" ? "搜索账号" : "搜索话术";
  const placeholder = mini ? miniText : label;
  return (
    <label className="native-search">
      <Icon name="search" />
      <input
        ref={inputRef}
        type="search"
        aria-label={label}
        placeholder={placeholder}
        value={snippets.query}
        disabled={locked}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => snippets.setQuery(event.target.value)}
        onKeyDown={onKeyDown}
      />
    </label>
  );
}
