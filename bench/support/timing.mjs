// Side-by-side timing with medians; no Node modules, so a page can load it too.

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** Mean milliseconds of `repeat` runs in a row. */
export async function elapsed(run, repeat = 1) {
  const start = performance.now();
  for (let i = 0; i < repeat; i += 1) await run();
  return (performance.now() - start) / repeat;
}

/**
 * Medians of `runs` timings of each, warmed once and alternated so that drift of the
 * machine hits both alike. A short bare operation can repeat (`bareRepeat`) to keep timer
 * noise small.
 */
export async function sideBySide(run, bare, { runs, bareRepeat = 1 }) {
  await run();
  await bare();
  const ours = [];
  const bares = [];
  for (let i = 0; i < runs; i += 1) {
    ours.push(await elapsed(run));
    bares.push(await elapsed(bare, bareRepeat));
  }
  return [median(ours), median(bares)];
}
