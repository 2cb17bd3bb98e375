/**
 * The item list and its folder row. Every component is controlled: the window owns the vault,
 * the selection, the expansion, the fill state, the value memory, the menus and the toasts, and
 * hands them in as props.
 *
 * Give ItemList `key={kind + "|" + view}`, so a change of either starts a fresh list with its
 * entrance. Its `editor` row replaces the edited item's row, or heads the list for a new item.
 * A click-away should treat presses inside `.row-menu-wrap` as inside the row menu.
 *
 * The lists keep only the rows near their viewport in the document, plus the selected,
 * expanded, closing, edited, dragged, menu-holding and focused rows; gap elements (`.row-gap`)
 * stand for the rest. Look rows up by `data-row-index` or `data-sort-id` only while they are
 * kept: the selected row always is, so scrolling it into view works from any position.
 */
export { ItemList, type ItemListActions } from "./ItemList";
export { SidebarFolderRow } from "./SidebarFolderRow";
export { fillStateFor, withTypedValue } from "./rowModel";
export { useDragReorder } from "../../ui/components/useDragReorder";
