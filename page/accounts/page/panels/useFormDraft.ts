// A form's texts as typed and the messages under its fields; a change clears its field's message.
import { useCallback, useState } from "react";

export type FieldMessages = Record<string, string>;

export interface FormDraft<D> {
  draft: D;
  messages: FieldMessages;
  set<K extends keyof D>(field: K, value: D[K]): void;
  setMessages(messages: FieldMessages): void;
}

export function useFormDraft<D extends object>(initial: () => D): FormDraft<D> {
  const [draft, setDraft] = useState<D>(initial);
  const [messages, setMessages] = useState<FieldMessages>({});
  const set = useCallback(<K extends keyof D>(field: K, value: D[K]) => {
    setDraft((current) => ({ ...current, [field]: value }));
    setMessages((current) => {
      if (!(field in current)) return current;
      const next = { ...current };
      delete next[field as string];
      return next;
    });
  }, []);
  return { draft, messages, set, setMessages };
}

/** True when no field has a message. */
export function isClean(messages: FieldMessages): boolean {
  return Object.values(messages).every((message) => message === "");
}
