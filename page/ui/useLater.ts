// Delayed actions that end with the component: each runs once after its delay unless the
// component has gone.
import { useCallback, useEffect, useRef } from "react";

type Timer = ReturnType<typeof setTimeout>;

export function useLater(): (action: () => void, ms: number) => void {
  const timersRef = useRef(new Set<Timer>());
  useEffect(() => {
    const timers = timersRef.current;
    return () => {
      for (const timer of timers) clearTimeout(timer);
    };
  }, []);
  return useCallback((action: () => void, ms: number) => {
    const timer = setTimeout(() => {
      timersRef.current.delete(timer);
      action();
    }, ms);
    timersRef.current.add(timer);
  }, []);
}
