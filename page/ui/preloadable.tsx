// A component of its own chunk that can be fetched ahead of its first use: once the chunk is in,
// it draws in the same pass, with no suspended render and no wait for the network.
import { lazy, type ComponentType } from "react";

export interface Preloadable<P extends object> {
  /** Draws the component; suspends (for the nearest Suspense) only while its chunk is out. */
  readonly Component: ComponentType<P>;
  /** Fetches the chunk; a failure is forgotten, so the next use fetches again. */
  preload(): Promise<unknown>;
}

export function preloadable<P extends object>(
  load: () => Promise<ComponentType<P>>,
): Preloadable<P> {
  let arrived: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const fetchChunk = () =>
    (loading ??= load().then(
      (component) => (arrived = component),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    ));
  const Lazy = lazy(() => fetchChunk().then((component) => ({ default: component })));
  function Component(props: P) {
    const Loaded = arrived;
    return Loaded ? <Loaded {...props} /> : <Lazy {...props} />;
  }
  return { Component, preload: () => fetchChunk() };
}
