// Object URLs of loaded thumbnails and full pictures, released with the gallery.
import { useCallback, useEffect, useRef, useState } from "react";

export function useObjectUrls() {
  const [urls, setUrls] = useState<ReadonlyMap<string, string>>(new Map());
  const live = useRef(new Map<string, string>());
  const pending = useRef(new Set<string>());

  /** Loads once per id; a failed load may be asked for again. */
  const request = useCallback((id: string, load: () => Promise<Blob>) => {
    if (live.current.has(id) || pending.current.has(id)) return;
    pending.current.add(id);
    load().then(
      (blob) => {
        pending.current.delete(id);
        const url = URL.createObjectURL(blob);
        live.current.set(id, url);
        setUrls(new Map(live.current));
      },
      () => pending.current.delete(id),
    );
  }, []);

  const release = useCallback((id: string) => {
    const url = live.current.get(id);
    if (url === undefined) return;
    URL.revokeObjectURL(url);
    live.current.delete(id);
    setUrls(new Map(live.current));
  }, []);

  useEffect(() => {
    const map = live.current;
    return () => {
      for (const url of map.values()) URL.revokeObjectURL(url);
      map.clear();
    };
  }, []);

  return { urls, request, release };
}
