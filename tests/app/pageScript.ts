import { WAIT_MS } from "./deadlines";

/**
 * The start of a page-side action script: `frame()` waits for the next render, and
 * `waitFor(find, what)` calls `find` once a frame until it returns something, which it returns.
 * The deadline is in time, not in frames, and one for the whole script: a busy machine renders
 * the frames but the page's update may take many of them.
 */
export const PAGE_WAITS =
  "const frame = () => new Promise((r) => requestAnimationFrame(() => r()));" +
  `const end = performance.now() + ${WAIT_MS};` +
  "const waitFor = async (find, what) => {" +
  "  for (let found; performance.now() < end; await frame()) if ((found = find())) return found;" +
  "  throw new Error('not found: ' + what);" +
  "};";

/** `setValue(el, value)`: sets a React-controlled field as typing (or choosing) would. */
export const PAGE_SET_VALUE =
  "const setValue = (el, value) => {" +
  "  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);" +
  "  el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));" +
  "};";
