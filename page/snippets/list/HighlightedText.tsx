// Texts with search hits. Hits come from `highlightRuns` and are rendered as
// text nodes only: a query or an item text never becomes markup.
import { Fragment } from "react";
import { highlightRuns } from "../../vault/search/search";
import { splitPlaceholderText } from "../../vault/placeholders";

export interface HighlightedTextProps {
  text: string;
  query?: string;
}

export function HighlightedText({ text, query = "" }: HighlightedTextProps) {
  if (query.trim() === "") return <>{text}</>;
  return (
    <>
      {highlightRuns(text, query).map((run, index) =>
        run.hit ? (
          <mark key={index} className="search-hit">
            {run.text}
          </mark>
        ) : (
          <Fragment key={index}>{run.text}</Fragment>
        ),
      )}
    </>
  );
}

const TITLE_SEPARATOR = /[|｜]/;

/** The label split at its first "|" or "｜" when both sides are non-blank. */
export function splitTitle(label: string): [string, string] | null {
  const match = TITLE_SEPARATOR.exec(label);
  if (!match) return null;
  const first = label.slice(0, match.index).trim();
  const second = label.slice(match.index + 1).trim();
  return first !== "" && second !== "" ? [first, second] : null;
}

export interface SnippetTitleProps {
  label: string;
  query?: string;
}

export function SnippetTitle({ label, query = "" }: SnippetTitleProps) {
  const parts = splitTitle(label);
  if (!parts) return <HighlightedText text={label} query={query} />;
  return (
    <>
      <HighlightedText text={parts[0]} query={query} />
      <span className="row-title-separator" aria-hidden="true">
        ｜
      </span>
      <HighlightedText text={parts[1]} query={query} />
    </>
  );
}

export interface SnippetPreviewProps {
  text: string;
  query?: string;
}

/** The text with its placeholder blocks as marks and hits in both. */
export function SnippetPreview({ text, query = "" }: SnippetPreviewProps) {
  return (
    <>
      {splitPlaceholderText(text).map((part, index) =>
        part.kind === "text" ? (
          <HighlightedText key={index} text={part.text} query={query} />
        ) : (
          <mark key={index} className="snippet-variable">
            <HighlightedText text={part.name} query={query} />
          </mark>
        ),
      )}
    </>
  );
}
