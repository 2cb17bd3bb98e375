// A snippet text whose placeholder blocks are marks (preview) or inputs (fill).
import type { KeyboardEvent, MouseEvent } from "react";
import { splitPlaceholderText } from "../../vault/placeholders";
import { entryOf, type NameMap } from "../../vault/nameMap";
import { isPinnedValue, type PinnedValues } from "../placeholders/valueMemory";
import { HighlightedText } from "./HighlightedText";

export interface PlaceholderInputEvents {
  onValueChange: (name: string, value: string) => void;
  onInputFocus: (name: string, input: HTMLInputElement) => void;
  onInputBlur: (name: string) => void;
  /** Enter outside an input method composition. */
  onInputEnter: (name: string, input: HTMLInputElement) => void;
  /** Right press: pin or unpin the current trimmed value. */
  onTogglePin: (name: string, value: string) => void;
}

export interface PlaceholderTextProps {
  text: string;
  query?: string;
  /** Without values the blocks are marks; with values they are inputs. */
  values?: NameMap<string>;
  /** Names whose value came from memory and is not yet confirmed. */
  remembered?: readonly string[];
  pins?: PinnedValues;
  events?: PlaceholderInputEvents;
}

export const REMEMBERED_TITLE = "上次填的，点一下可以改";

function isComposing(event: KeyboardEvent<HTMLInputElement>): boolean {
  return event.nativeEvent.isComposing || event.keyCode === 229;
}

export function PlaceholderText({
  text,
  query = "",
  values,
  remembered = [],
  pins = {},
  events,
}: PlaceholderTextProps) {
  return (
    <>
      {splitPlaceholderText(text).map((part, index) => {
        if (part.kind === "text") {
          return <HighlightedText key={index} text={part.text} query={query} />;
        }
        if (!values || !events) {
          return (
            <mark key={index} className="snippet-variable">
              <HighlightedText text={part.name} query={query} />
            </mark>
          );
        }
        const name = part.name;
        const value = entryOf(values, name) ?? "";
        const unconfirmed = remembered.includes(name);
        const pinned = value.trim() !== "" && isPinnedValue(pins, name, value.trim());
        const press = (event: MouseEvent<HTMLInputElement>) => {
          // Focus without placing the caret, so the focus handler's selection stays.
          if (event.button === 0 && document.activeElement !== event.currentTarget) {
            event.preventDefault();
            event.currentTarget.focus();
          }
        };
        const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
          if (event.key === "Enter") {
            if (isComposing(event)) return;
            event.preventDefault();
            events.onInputEnter(name, event.currentTarget);
          } else if (event.key === "Escape") {
            // The window's Escape handling must not see this one.
            event.stopPropagation();
            event.preventDefault();
            event.currentTarget.blur();
          }
        };
        return (
          <span
            key={index}
            className="var-chip"
            data-filled={value !== "" ? "" : undefined}
            data-remembered={unconfirmed ? "" : undefined}
            data-pinned={pinned ? "" : undefined}
            title={unconfirmed ? REMEMBERED_TITLE : undefined}
          >
            <span aria-hidden="true">{value !== "" ? value : name}</span>
            <input
              data-var={name}
              value={value}
              placeholder={name}
              // The sizer gives the chip its width; the input's own default width must not.
              size={1}
              aria-label={"变量 " + name}
              autoComplete="off"
              spellCheck={false}
              onMouseDown={press}
              onFocus={(event) => {
                event.currentTarget.select();
                events.onInputFocus(name, event.currentTarget);
              }}
              onBlur={(event) => {
                event.currentTarget.scrollLeft = 0;
                events.onInputBlur(name);
              }}
              onKeyDown={keyDown}
              onContextMenu={(event) => {
                // The right press is the pin gesture; the web view's own menu never opens here.
                event.preventDefault();
                events.onTogglePin(name, event.currentTarget.value.trim());
              }}
              onChange={(event) => events.onValueChange(name, event.currentTarget.value)}
            />
          </span>
        );
      })}
    </>
  );
}
