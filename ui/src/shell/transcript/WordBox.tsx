// One word of the transcript: its box, its tooltip, the "Restore" button while the
// pointer is over a word in a zone, and the inline editor while it is being edited.

import {
  memo,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import type { Word } from "../../core/documentTypes";
import { restoreButtonOffset, type Box } from "./rules/restorePlacement";

export interface WordHandlers {
  press(index: number, event: MouseEvent): void;
  enter(index: number): void;
  leave(): void;
  doubleClick(index: number): void;
  restore(index: number): void;
  editTextChange(text: string): void;
  commitEdit(): void;
  cancelEdit(): void;
}

export interface WordBoxProps {
  index: number;
  word: Word;
  className: string;
  title: string;
  /** The pointer is over the word and the word belongs to a zone. */
  showRestore: boolean;
  /** The edit text while this word is being edited, else null. */
  editText: string | null;
  handlers: WordHandlers;
}

export const MIN_EDITOR_WIDTH_PX = 48;
export const EDITOR_PX_PER_CHAR = 8;

interface WordEditorProps {
  text: string;
  /** Width in pixels, fixed from the word's text when editing starts. */
  width: number;
  handlers: WordHandlers;
}

function WordEditor({ text, width, handlers }: WordEditorProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Kept from the window's handlers: Escape here only cancels the edit.
    if (event.key === "Enter") {
      event.preventDefault();
      event.stopPropagation();
      handlers.commitEdit();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      handlers.cancelEdit();
    }
  };

  return (
    <input
      ref={input}
      className="word-editor"
      value={text}
      aria-label="Edit word"
      style={{ width }}
      onChange={(event) => handlers.editTextChange(event.target.value)}
      onKeyDown={onKeyDown}
      onBlur={handlers.commitEdit}
      onMouseDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
    />
  );
}

/** The visible part of the scrolling list the word is in (the window when there is none). */
function visibleArea(element: HTMLElement): Box {
  const list = element.closest<HTMLElement>(".transcript-list");
  if (!list) return { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
  const box = list.getBoundingClientRect();
  const left = box.left + list.clientLeft;
  const top = box.top + list.clientTop;
  return { left, top, right: left + list.clientWidth, bottom: top + list.clientHeight };
}

/**
 * Placed where the list shows all of it before it is painted: above the word, below it
 * on the first line in view, moved sideways near an edge. It is the word's child, so the
 * pointer going from the word onto it never leaves the word.
 */
function RestoreButton({ index, handlers }: { index: number; handlers: WordHandlers }) {
  const button = useRef<HTMLButtonElement>(null);
  const [place, setPlace] = useState<CSSProperties | null>(null);
  useLayoutEffect(() => {
    const element = button.current;
    const word = element?.parentElement;
    if (!element || !word) return;
    const { left, top } = restoreButtonOffset(word.getBoundingClientRect(), visibleArea(word), {
      width: element.offsetWidth,
      height: element.offsetHeight,
    });
    setPlace({ left, top, bottom: "auto", transform: "none" });
  }, []);
  return (
    <button
      ref={button}
      type="button"
      className="word__restore"
      style={place ?? undefined}
      onMouseDown={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
      onClick={(event) => {
        event.stopPropagation();
        handlers.restore(index);
      }}
    >
      Restore
    </button>
  );
}

export const WordBox = memo(function WordBox({
  index,
  word,
  className,
  title,
  showRestore,
  editText,
  handlers,
}: WordBoxProps) {
  if (editText !== null) {
    return (
      <span className="word word--editing" data-word-index={index} id={`word-${index}`}>
        <WordEditor
          text={editText}
          width={Math.max(MIN_EDITOR_WIDTH_PX, EDITOR_PX_PER_CHAR * word.word.length)}
          handlers={handlers}
        />{" "}
      </span>
    );
  }
  return (
    <span
      className={className}
      id={`word-${index}`}
      data-word-index={index}
      title={title}
      onMouseDown={(event) => handlers.press(index, event)}
      onMouseEnter={() => handlers.enter(index)}
      onMouseLeave={handlers.leave}
      onDoubleClick={() => handlers.doubleClick(index)}
    >
      {word.word} {showRestore && <RestoreButton index={index} handlers={handlers} />}
    </span>
  );
});
