// The expanded snippet's fill area: its text with one input per block.
import { useRef } from "react";
import type { VaultItem } from "../../vault/types";
import { textForLanguage, type FillState } from "../placeholders/fill";
import type { PinnedValues } from "../placeholders/valueMemory";
import { PlaceholderText, type PlaceholderInputEvents } from "./PlaceholderText";

export interface PlaceholderFillProps {
  item: VaultItem;
  fill: FillState;
  pins: PinnedValues;
  query?: string;
  onValueChange: (name: string, value: string) => void;
  onInputFocus: (name: string, input: HTMLInputElement) => void;
  onInputBlur: (name: string) => void;
  onTogglePin: (name: string, value: string) => void;
  /** Enter with no other blank input left. */
  onCopy: () => void;
}

/** The next input after `from`, wrapping round, whose value is blank; other names only. */
export function nextBlankInput(
  inputs: readonly HTMLInputElement[],
  from: HTMLInputElement,
): HTMLInputElement | null {
  const at = inputs.indexOf(from);
  for (let step = 1; step < inputs.length; step += 1) {
    const input = inputs[(at + step) % inputs.length];
    if (input.dataset.var === from.dataset.var) continue;
    if (input.value.trim() === "") return input;
  }
  return null;
}

export function PlaceholderFill({
  item,
  fill,
  pins,
  query = "",
  onValueChange,
  onInputFocus,
  onInputBlur,
  onTogglePin,
  onCopy,
}: PlaceholderFillProps) {
  const areaRef = useRef<HTMLDivElement>(null);
  const events: PlaceholderInputEvents = {
    onValueChange,
    onInputFocus,
    onInputBlur,
    onTogglePin,
    onInputEnter: (_name, input) => {
      const inputs = [...(areaRef.current?.querySelectorAll<HTMLInputElement>("input") ?? [])];
      const next = nextBlankInput(inputs, input);
      if (next) next.focus();
      else onCopy();
    },
  };
  return (
    <div ref={areaRef} className="row-content" data-language={fill.language}>
      <PlaceholderText
        text={textForLanguage(item, fill.language)}
        query={query}
        values={fill.values}
        remembered={fill.remembered}
        pins={pins}
        events={events}
      />
    </div>
  );
}
