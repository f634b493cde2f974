// What a press, a drag and its release do on the timeline: select a zone, resize it by an
// edge or move it by its body, create a zone while a mode is on, or scrub. Positions are
// logical pixels on the canvas; the component forwards the events and shows the cursor.

import { addZoneOver, type NewZoneValues } from "../actions/zoneEdits";
import type { ZoneKind } from "../core/documentTypes";
import type { EditorStore } from "../core/editorStore";
import type { HistoryGroup } from "../core/store/documentHistory";
import { hitTestZones } from "./model/hitTest";
import { clientXToTime, xOfSourceTime, type TimeScale } from "./model/viewport";
import { createdRange, movedBounds, resizedBounds } from "./model/zoneGestures";
import { activeMode, findZone, type ZoneLists } from "./model/zones";
import type { TimelineViewStore } from "./timelineViewStore";
import { setZoneBounds, zoneLists } from "./zoneOperations";

export type TimelineCursor = "crosshair" | "cell" | "ew-resize" | "grabbing";

export interface ZoneModeInputs extends NewZoneValues {
  modes: Readonly<Record<ZoneKind, boolean>>;
}

export interface InteractionDeps {
  editor: EditorStore;
  view: TimelineViewStore;
  /** How source times sit on the canvas now; null without a decoded waveform or a canvas. */
  scale(): TimeScale | null;
  /** The canvas's logical height. */
  height(): number;
  modes(): ZoneModeInputs;
  /** Moves playback: the store's time and the media element's, together. */
  seek(time: number): void;
}

type Drag =
  | {
      kind: "edge";
      type: ZoneKind;
      id: string;
      edge: "start" | "end";
      atPress: Bounds;
      pressTime: number;
      group: HistoryGroup;
    }
  | { kind: "body"; type: ZoneKind; id: string; atPress: Bounds; pressTime: number; group: HistoryGroup }
  | { kind: "create" }
  | { kind: "scrub" }
  /** The resize was ended by Escape; the button is still down. */
  | { kind: "held" };

interface Bounds {
  start: number;
  end: number;
}

export interface TimelineInteractions {
  press(x: number, y: number): void;
  drag(x: number): void;
  release(): void;
  /** Escape: clears the selection and ends a resize; the bounds reached stay. */
  escape(): void;
  dragging(): boolean;
  /** The cursor for the pointer at (x, y) on the canvas. */
  cursorAt(x: number, y: number): TimelineCursor;
}

export function createTimelineInteractions(deps: InteractionDeps): TimelineInteractions {
  const { editor, view } = deps;
  let drag: Drag | null = null;

  const timeAt = (x: number) => clientXToTime(x, deps.scale());

  const hitTest = (x: number, y: number, hover: boolean, zones: ZoneLists) => {
    const scale = deps.scale();
    if (!scale) return null;
    const { visible, selected } = view.getState();
    return hitTestZones({
      x,
      y,
      height: deps.height(),
      hover,
      zones,
      visible,
      selected,
      xOf: (t) => xOfSourceTime(scale, t),
    });
  };

  /** Sets the zone's bounds, unless they are already those, as part of the gesture's undo step. */
  const applyBounds = (group: HistoryGroup, type: ZoneKind, id: string, bounds: Bounds | null) => {
    const state = editor.getState();
    const zone = findZone(zoneLists(state), { type, id });
    if (!bounds || !zone || (zone.start === bounds.start && zone.end === bounds.end)) return;
    group.update(() => setZoneBounds(editor.getState(), type, id, bounds.start, bounds.end));
  };

  const endGesture = () => {
    if (drag?.kind === "edge" || drag?.kind === "body") drag.group.end();
  };

  return {
    press(x, y) {
      endGesture();
      const zones = zoneLists(editor.getState());
      const hit = hitTest(x, y, false, zones);
      if (hit) {
        view.getState().select({ type: hit.type, id: hit.id });
        const zone = findZone(zones, hit)!;
        const atPress = { start: zone.start, end: zone.end };
        const pressTime = timeAt(x);
        // Every move of the gesture joins one undo step; a press without a move records none.
        const group = editor.getState().beginGesture(hit.edge === "move" ? "Move zone" : "Resize zone");
        drag =
          hit.edge === "move"
            ? { kind: "body", type: hit.type, id: hit.id, atPress, pressTime, group }
            : { kind: "edge", type: hit.type, id: hit.id, edge: hit.edge, atPress, pressTime, group };
        return;
      }
      view.getState().select(null);
      const mode = activeMode(deps.modes().modes);
      if (mode) {
        const anchor = timeAt(x);
        view.getState().setPreview({ kind: mode, anchor, current: anchor });
        drag = { kind: "create" };
      } else {
        deps.seek(timeAt(x));
        drag = { kind: "scrub" };
      }
    },

    drag(x) {
      if (!drag) return;
      const duration = editor.getState().duration;
      if (drag.kind === "edge") {
        const delta = timeAt(x) - drag.pressTime;
        applyBounds(drag.group, drag.type, drag.id, resizedBounds(drag.edge, drag.atPress, delta, duration));
      } else if (drag.kind === "body") {
        const delta = timeAt(x) - drag.pressTime;
        applyBounds(drag.group, drag.type, drag.id, movedBounds(drag.atPress, delta, duration));
      } else if (drag.kind === "create") {
        const preview = view.getState().preview;
        if (preview) view.getState().setPreview({ ...preview, current: timeAt(x) });
      } else if (drag.kind === "scrub") {
        deps.seek(timeAt(x));
      }
    },

    release() {
      if (!drag) return;
      endGesture();
      if (drag.kind === "create") {
        const preview = view.getState().preview;
        const range = preview && createdRange(preview.anchor, preview.current);
        if (preview && range) addZoneOver(editor.getState(), preview.kind, range, deps.modes());
        view.getState().setPreview(null);
      }
      drag = null;
    },

    escape() {
      view.getState().select(null);
      if (drag?.kind === "edge" || drag?.kind === "body") {
        endGesture();
        drag = { kind: "held" };
      }
    },

    dragging: () => drag !== null,

    cursorAt(x, y) {
      if (drag) return "grabbing";
      if (hitTest(x, y, true, zoneLists(editor.getState()))) return "ew-resize";
      // A press here makes a zone while a zone mode is on: the cursor says so.
      return activeMode(deps.modes().modes) ? "cell" : "crosshair";
    },
  };
}
