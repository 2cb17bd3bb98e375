// A form's texts as typed and the messages under its fields; a change clears its field's message.
import { useCallback, useState } from "react";

export type FieldMessages = Record<string, string>;

export interface FormDraft<D> {
  draft: D;
  messages: FieldMessages;
  set<K extends keyof D>(field: K, value: D[K]): void;
  setMessages(messages: FieldMessages): void;
  clearMessage(field: string): void;
}

export function useFormDraft<D extends object>(initial: () => D): FormDraft<D> {
  const [draft, setDraft] = useState<D>(initial);
  const [messages, setMessages] = useState<FieldMessages>({});
  const clearMessage = useCallback((field: string) => {
    setMessages((current) => {
      if (!(field in current)) return current;
      const next = { ...current };
      delete next[field];
      return next;
    });
  }, []);
  const set = useCallback(
    <K extends keyof D>(field: K, value: D[K]) => {
      setDraft((current) => ({ ...current, [field]: value }));
      clearMessage(field as string);
    },
    [clearMessage],
  );
  return { draft, messages, set, setMessages, clearMessage };
}

/** True when no field has a message. */
export function isClean(messages: FieldMessages): boolean {
  return Object.values(messages).every((message) => message === "");
}
