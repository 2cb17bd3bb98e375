// The page's first chunk: only the styles of the start screen, which the document's own markup
// draws. Everything else waits until the window has shown that screen: a request still open
// holds back the load event, and a long task the first frames.
import "./styles/global.css";

// A hidden document runs no animation frames. The window is shown on the load event, so a
// hidden document waits until it has become visible and drawn its first frames, but no longer
// than a short while: one that stays hidden (a start at login) must open its vault all the same.
const HIDDEN_WAIT_MS = 1000;

function afterTwoFrames(task: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(task)));
}

function whenShown(task: () => void): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    document.removeEventListener("visibilitychange", onVisible);
    clearTimeout(fallback);
    task();
  };
  const onVisible = () => {
    if (!document.hidden) afterTwoFrames(once);
  };
  document.addEventListener("visibilitychange", onVisible);
  const fallback = setTimeout(once, HIDDEN_WAIT_MS);
}

function afterStartScreen(task: () => void): void {
  const schedule = () => {
    if (document.hidden) whenShown(task);
    else afterTwoFrames(task);
  };
  if (document.readyState === "complete") schedule();
  else addEventListener("load", schedule, { once: true });
}

afterStartScreen(() => {
  void import("./startApp").then((module) => module.startApp());
});
