/**
 * Deadlines of the whole-application tests. They are sized for a machine busy
 * with other work, where one start of WebKit under the driver can take tens of
 * seconds: a condition that holds on an idle machine within a second gets a
 * minute, and a test's own budget grows with the starts it makes.
 */

/** How long a condition (an element, a window, a process, a file) is waited for. */
export const WAIT_MS = 60_000;

/** One start of the application under the driver, up to its loaded page. */
export const LAUNCH_MS = 60_000;

/** The budget of a test (or hook) that starts the application `launches` times. */
export function forLaunches(launches: number): number {
  return WAIT_MS + launches * LAUNCH_MS;
}

/** One step that redraws and captures the window (a screenshot after a dialog settled). */
export const PICTURE_MS = 40_000;

/** The budget of a test that takes `pictures` screenshots of the window. */
export function forPictures(pictures: number): number {
  return WAIT_MS + pictures * PICTURE_MS;
}
