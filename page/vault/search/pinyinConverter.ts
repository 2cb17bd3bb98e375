// The pinyin converter with its dictionary: loaded on its own, after the start screen is up.
export { pinyin } from "pinyin-pro";
