// Pointer and editing behaviour of the words: presses, Shift and Ctrl presses, drag
// selection, zone drags in a zone mode, the click rule, "Restore" and inline editing.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { warnAssertion } from "../../core/assertions";
import type { EditorStore } from "../../core/editorStore";
import { isFormFieldTarget } from "../keyboard/formFields";
import type { ZoneDragRange } from "./SegmentParagraph";
import { indexRange, shiftPressSelection } from "./rules/selection";
import type { WordHandlers } from "./WordBox";
import type { ZoneModes } from "../shellStore";
import { addZoneOver, type NewZoneValues } from "../../actions/zoneEdits";
import { activeZoneMode, removeWordZones } from "./zoneActions";

interface ZoneDrag extends ZoneDragRange {
  anchor: number;
}

export interface WordEditing {
  index: number;
  text: string;
}

export interface WordInteractionOptions {
  store: EditorStore;
  zoneModes: ZoneModes;
  newZoneValues: NewZoneValues;
  getMediaElement: () => HTMLMediaElement | null;
}

export interface WordInteractions {
  handlers: WordHandlers;
  zoneDrag: ZoneDragRange | null;
  editing: WordEditing | null;
  /** Pointer release in the transcript area (and anywhere else in the window). */
  release(): void;
  /** Click in the transcript area. */
  areaClick(event: MouseEvent): void;
}

const isOnWord = (target: EventTarget | null) =>
  target instanceof Element && target.closest("[data-word-index]") !== null;

export function useWordInteractions(options: WordInteractionOptions): WordInteractions {
  const { store } = options;
  const [zoneDrag, setZoneDragState] = useState<ZoneDrag | null>(null);
  const [editing, setEditingState] = useState<WordEditing | null>(null);
  // Handlers read the latest values through refs, so they stay the same objects and the
  // memoised paragraphs do not redraw when only a handler's closure would change.
  const props = useRef(options);
  const dragRef = useRef<ZoneDrag | null>(null);
  const editingRef = useRef<WordEditing | null>(null);
  const selectionAnchor = useRef<number | null>(null);
  const dragged = useRef(false);

  useLayoutEffect(() => {
    props.current = options;
  });

  const setZoneDrag = useCallback((drag: ZoneDrag | null) => {
    dragRef.current = drag;
    setZoneDragState(drag);
  }, []);

  const setEditing = useCallback((next: WordEditing | null) => {
    editingRef.current = next;
    setEditingState(next);
  }, []);

  const release = useCallback(() => {
    const drag = dragRef.current;
    if (drag) {
      const editor = store.getState();
      const first = editor.words[drag.first];
      const last = editor.words[drag.last];
      if (!first) warnAssertion("handleMouseUp: zoneDragRange.start out of bounds");
      if (!last) warnAssertion("handleMouseUp: zoneDragRange.end out of bounds");
      const mode = activeZoneMode(props.current.zoneModes);
      if (first && last && mode) {
        addZoneOver(editor, mode, { start: first.start, end: last.end }, props.current.newZoneValues);
      }
      setZoneDrag(null);
    }
    selectionAnchor.current = null;
  }, [store, setZoneDrag]);

  const handlers = useMemo<WordHandlers>(
    () => ({
      press(index, event) {
        if (event.button !== 0) return;
        event.preventDefault();
        const editor = store.getState();
        if (event.ctrlKey || event.metaKey) {
          const media = props.current.getMediaElement();
          const word = editor.words[index];
          if (media && word) media.currentTime = word.start;
          return;
        }
        // The suppressed press would leave the focus in a field (the find bar, a word being
        // edited), where the shortcuts do not reach; leaving it also commits an edit.
        if (isFormFieldTarget(document.activeElement)) (document.activeElement as HTMLElement).blur();
        const mode = activeZoneMode(props.current.zoneModes);
        if (mode) {
          setZoneDrag({ anchor: index, first: index, last: index, kind: mode });
          selectionAnchor.current = null;
          return;
        }
        dragged.current = false;
        if (event.shiftKey && editor.selectedWordIndices.length > 0) {
          editor.setSelectedWordIndices(shiftPressSelection(editor.selectedWordIndices, index));
        } else {
          selectionAnchor.current = index;
          editor.setSelectedWordIndices([index]);
        }
      },
      enter(index) {
        const editor = store.getState();
        editor.setHoveredWordIndex(index);
        const drag = dragRef.current;
        if (drag) {
          setZoneDrag({ ...drag, first: Math.min(drag.anchor, index), last: Math.max(drag.anchor, index) });
        } else if (selectionAnchor.current !== null) {
          dragged.current = true;
          editor.setSelectedWordIndices(indexRange(selectionAnchor.current, index));
        }
      },
      leave() {
        store.getState().setHoveredWordIndex(null);
      },
      doubleClick(index) {
        const word = store.getState().words[index];
        if (word && !activeZoneMode(props.current.zoneModes)) setEditing({ index, text: word.word });
      },
      restore(index) {
        const editor = store.getState();
        const word = editor.words[index];
        if (word) removeWordZones(editor, word);
      },
      editTextChange(text) {
        if (editingRef.current) setEditing({ ...editingRef.current, text });
      },
      commitEdit() {
        const current = editingRef.current;
        if (!current) return;
        setEditing(null);
        const editor = store.getState();
        const text = current.text.trim();
        const word = editor.words[current.index];
        if (word && text !== "" && text !== word.word) editor.updateWordText(current.index, text);
      },
      cancelEdit() {
        setEditing(null);
      },
    }),
    [store, setZoneDrag, setEditing],
  );

  const areaClick = useCallback(
    (event: MouseEvent) => {
      if (dragged.current) {
        dragged.current = false;
        return;
      }
      if (!isOnWord(event.target)) store.getState().setSelectedWordIndices([]);
    },
    [store],
  );

  // A release outside the transcript still ends a drag; otherwise the selection would
  // follow the pointer with no button held. No click follows it in the transcript, so
  // the dragged flag goes too.
  useEffect(() => {
    const onWindowMouseUp = (event: globalThis.MouseEvent) => {
      const inTranscript = event.target instanceof Element && event.target.closest(".transcript-list");
      if (inTranscript) return;
      release();
      dragged.current = false;
    };
    window.addEventListener("mouseup", onWindowMouseUp);
    return () => window.removeEventListener("mouseup", onWindowMouseUp);
  }, [release]);

  return { handlers, zoneDrag, editing, release, areaClick };
}
