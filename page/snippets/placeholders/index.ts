// The placeholder fill and the value memory, with its stored pins and fold.
export { fillPlaceholders, textForLanguage, type FillState } from "./fill";
export {
  forgetValue,
  rememberValues,
  reorderValue,
  togglePinnedValue,
  type PinnedValues,
  type ValueMemory,
} from "./valueMemory";
export {
  loadPinnedValues,
  loadValuesCollapsed,
  savePinnedValues,
  saveValuesCollapsed,
} from "./valueStorage";
