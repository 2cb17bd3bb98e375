// Work the start screen does not need waits until the window has shown it: a request still
// open holds back the load event, and a long task the first frames. A hidden document runs no
// animation frames, so it starts at once.
export function afterStartScreen(task: () => void): void {
  const schedule = () => {
    if (document.hidden) setTimeout(task);
    else requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(task)));
  };
  if (document.readyState === "complete") schedule();
  else addEventListener("load", schedule, { once: true });
}
