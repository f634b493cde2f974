// The "Add Clips" side panel: media files appended after the main recording at export, in
// list order. Clips are reordered with the arrow buttons or by dragging a row.

import { ChevronDown, ChevronUp, GripVertical, Plus, Video, X } from "lucide-react";
import { ActionButton, usePanelActions } from "../../actions";
import { useState, type DragEvent } from "react";
import type { AdditionalClip } from "../../core/documentTypes";
import { useEditor, useServices } from "../../shell/ShellContext";
import { IconButton } from "../IconButton";
import { createClipActions } from "./musicActions";
import { dropSide, positionAfterDrop, type DropSide } from "./clipDrag";
import "../panelLayout.css";
import "./music.css";

interface DragState {
  from: number;
  over: number | null;
  side: DropSide;
}

function ClipRow({
  clip,
  index,
  count,
  drag,
  dragHandlers,
}: {
  clip: AdditionalClip;
  index: number;
  count: number;
  drag: DragState | null;
  dragHandlers: ReturnType<typeof useClipDrag>["handlers"];
}) {
  const { editor } = useServices();
  const classes = ["clip-row"];
  if (drag?.from === index) classes.push("clip-row--dragging");
  if (drag && drag.over === index && drag.from !== index) classes.push(`clip-row--drop-${drag.side}`);
  return (
    <li
      className={classes.join(" ")}
      draggable
      data-clip-index={index}
      onDragStart={(event) => dragHandlers.start(event, index)}
      onDragOver={(event) => dragHandlers.over(event, index)}
      onDrop={(event) => dragHandlers.drop(event, index)}
      onDragEnd={dragHandlers.end}
    >
      <GripVertical className="clip-row__grip" size={14} aria-hidden="true" />
      <Video className="clip-row__icon" size={15} aria-hidden="true" />
      <span className="clip-row__label" title={clip.path}>
        {clip.label}
      </span>
      <span className="clip-row__position">#{index + 1}</span>
      <IconButton
        title="Move up"
        disabled={index === 0}
        onPress={() => editor.getState().reorderAdditionalClip(clip.id, -1)}
      >
        <ChevronUp size={15} />
      </IconButton>
      <IconButton
        title="Move down"
        disabled={index === count - 1}
        onPress={() => editor.getState().reorderAdditionalClip(clip.id, 1)}
      >
        <ChevronDown size={15} />
      </IconButton>
      <IconButton title="Remove clip" danger onPress={() => editor.getState().removeAdditionalClip(clip.id)}>
        <X size={15} />
      </IconButton>
    </li>
  );
}

/** Drag and drop of rows within the list; a drop moves the clip in one undo step. */
function useClipDrag(clips: readonly AdditionalClip[]) {
  const { editor } = useServices();
  const [drag, setDrag] = useState<DragState | null>(null);

  const sideOf = (event: DragEvent<HTMLElement>): DropSide => {
    const box = event.currentTarget.getBoundingClientRect();
    return dropSide(event.clientY, box.top, box.height);
  };

  const handlers = {
    start(event: DragEvent<HTMLElement>, index: number) {
      // WebKit starts a drag only when some data is set.
      event.dataTransfer?.setData("text/plain", clips[index].label);
      if (event.dataTransfer) event.dataTransfer.effectAllowed = "move";
      setDrag({ from: index, over: null, side: "after" });
    },
    over(event: DragEvent<HTMLElement>, index: number) {
      if (!drag) return;
      event.preventDefault();
      const side = sideOf(event);
      if (drag.over !== index || drag.side !== side) setDrag({ ...drag, over: index, side });
    },
    drop(event: DragEvent<HTMLElement>, index: number) {
      if (!drag) return;
      event.preventDefault();
      const clip = clips[drag.from];
      if (clip)
        editor.getState().moveAdditionalClip(clip.id, positionAfterDrop(drag.from, index, sideOf(event)));
      setDrag(null);
    },
    end() {
      setDrag(null);
    },
  };
  return { drag, handlers };
}

export function AppendClipsPanel() {
  const { bridge } = useServices();
  const [actions] = useState(() => createClipActions(bridge));
  return usePanelActions(actions) ? <AppendClips /> : null;
}

function AppendClips() {
  const clips = useEditor((state) => state.additionalClips);
  const { drag, handlers } = useClipDrag(clips);

  return (
    <section className="panel append-panel">
      <h2 className="panel__title">
        <Video size={16} aria-hidden="true" />
        Append Clips
      </h2>
      <p className="panel__text">
        Load additional video clips to append after the main video. Clips are concatenated in order during
        export.
      </p>
      {clips.length === 0 ? (
        <p className="panel-empty">No additional clips loaded</p>
      ) : (
        <ol className="panel-list" aria-label="Appended clips">
          {clips.map((clip, index) => (
            <ClipRow
              key={clip.id}
              clip={clip}
              index={index}
              count={clips.length}
              drag={drag}
              dragHandlers={handlers}
            />
          ))}
        </ol>
      )}
      <ActionButton
        actionId="add-clip"
        className="button button--primary append-panel__add"
        icon={<Plus size={15} aria-hidden="true" />}
      />
    </section>
  );
}
