// The placeholder value memory of this page load, the stored pins and the strip's fold.
import { useCallback, useState } from "react";
import type { NameMap } from "../vault/nameMap";
import {
  forgetValue as forgetMemoryValue,
  rememberValues,
  reorderValue as reorderMemoryValue,
  togglePinnedValue as togglePinnedMemoryValue,
  type PinnedValues,
  type ValueMemory,
} from "./placeholders/valueMemory";
import { forgetValueToast, pinResultToast } from "./placeholders/valueMessages";
import {
  loadPinnedValues,
  loadValuesCollapsed,
  savePinnedValues,
  saveValuesCollapsed,
} from "./placeholders/valueStorage";
import type { ToastTone } from "../vault/pipeline";

type Notify = (message: string, tone?: ToastTone, ms?: number) => void;

export function useValueMemory(notify: Notify) {
  const [valueMemory, setValueMemory] = useState<ValueMemory>({});
  const [pinnedValues, setPinnedValues] = useState<PinnedValues>(loadPinnedValues);
  const [valuesCollapsed, setCollapsed] = useState(loadValuesCollapsed);

  const storePins = useCallback((pins: PinnedValues) => {
    setPinnedValues(pins);
    savePinnedValues(pins);
  }, []);

  /** After a filled copy: the values become the newest of their names. */
  const rememberFilled = useCallback(
    (values: NameMap<string>) =>
      setValueMemory((memory) => rememberValues(memory, values, pinnedValues)),
    [pinnedValues],
  );

  const togglePinnedValue = useCallback(
    (name: string, value: string) => {
      const change = togglePinnedMemoryValue(valueMemory, pinnedValues, name, value);
      setValueMemory(change.memory);
      if (change.pins !== pinnedValues) storePins(change.pins);
      const message = pinResultToast(change.result, name, value);
      notify(message.text, message.tone, message.ms);
    },
    [valueMemory, pinnedValues, storePins, notify],
  );

  const forgetValue = useCallback(
    (name: string, value: string) => {
      const change = forgetMemoryValue(valueMemory, pinnedValues, name, value);
      setValueMemory(change.memory);
      storePins(change.pins);
      const message = forgetValueToast(value);
      notify(message.text, message.tone, message.ms);
    },
    [valueMemory, pinnedValues, storePins, notify],
  );

  const reorderValue = useCallback(
    (name: string, moved: string, target: string) => {
      const change = reorderMemoryValue(valueMemory, pinnedValues, name, moved, target);
      setValueMemory(change.memory);
      if (change.pins !== pinnedValues) storePins(change.pins);
    },
    [valueMemory, pinnedValues, storePins],
  );

  const setValuesCollapsed = useCallback((collapsed: boolean) => {
    setCollapsed(collapsed);
    saveValuesCollapsed(collapsed);
  }, []);

  return {
    valueMemory,
    pinnedValues,
    valuesCollapsed,
    rememberFilled,
    togglePinnedValue,
    forgetValue,
    reorderValue,
    setValuesCollapsed,
  };
}
