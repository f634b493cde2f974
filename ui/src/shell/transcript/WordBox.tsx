// One word of the transcript: its box, its tooltip, the "Restore" button while the
// pointer is over a word in a zone, and the inline editor while it is being edited.

import { memo, useEffect, useRef, type KeyboardEvent, type MouseEvent } from "react";
import type { Word } from "../../core/documentTypes";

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
      {word.word}{" "}
      {showRestore && (
        <button
          type="button"
          className="word__restore"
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
      )}
    </span>
  );
});
