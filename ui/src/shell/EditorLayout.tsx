// The window's layout under the toolbar: the editing column (media pane, divider,
// transcript pane, and the timeline strip below them) and, when a panel is open, a
// divider and the side panel. The two sizes persist across starts.

import { useRef, useState } from "react";
import {
  readSidebarWidth,
  readSplitRatio,
  SIDEBAR_WIDTH_KEY,
  sidebarWidthAt,
  SPLIT_RATIO_KEY,
  splitRatioAt,
  stepSidebarWidth,
  stepSplitRatio,
  storeSize,
} from "./layoutSettings";
import { Divider } from "./Divider";
import { useEditor, useServices, useShell } from "./ShellContext";
import { SidePanel } from "./SidePanel";
import { StartScreen } from "./StartScreen";
import { TranscriptPane } from "./TranscriptPane";
import { VideoPlayer } from "./player/VideoPlayer";
import { activeZoneMode } from "./transcript/zoneActions";
import { WaveformTimeline } from "../timeline";

function TimelineStrip() {
  const modes = useShell((state) => state.zoneModes);
  const gainModeDb = useShell((state) => state.newGainDb);
  const speedModeValue = useShell((state) => state.newSpeed);
  return (
    <section className="timeline-strip" aria-label="Timeline">
      <WaveformTimeline
        cutMode={modes.cut}
        muteMode={modes.mute}
        gainMode={modes.gain}
        gainModeDb={gainModeDb}
        speedMode={modes.speed}
        speedModeValue={speedModeValue}
      />
    </section>
  );
}

export function EditorLayout() {
  const { settings } = useServices();
  const mediaOpen = useEditor((state) => state.videoPath !== null);
  const activePanel = useShell((state) => state.activePanel);
  const zoneMode = useShell((state) => activeZoneMode(state.zoneModes));
  const [splitRatio, setSplitRatio] = useState(() => readSplitRatio(settings));
  const [sidebarWidth, setSidebarWidth] = useState(() => readSidebarWidth(settings));
  const upperArea = useRef<HTMLDivElement>(null);
  const mainArea = useRef<HTMLDivElement>(null);
  // Measured once per drag, when it starts.
  const dragArea = useRef({ left: 0, width: 0, right: 0 });

  const measure = (element: HTMLElement | null) => {
    const rect = element?.getBoundingClientRect();
    dragArea.current = { left: rect?.left ?? 0, width: rect?.width ?? 0, right: rect?.right ?? 0 };
  };

  return (
    // The zone mode on shows as the cursor over the transcript and the timeline (shell.css).
    <div className="main-area" ref={mainArea} data-zone-mode={zoneMode ?? undefined}>
      <div className="editing-column">
        <div className="upper-area" ref={upperArea}>
          <section className="media-pane" style={{ width: `${splitRatio * 100}%` }} aria-label="Media">
            {mediaOpen ? <VideoPlayer /> : <StartScreen />}
          </section>
          <Divider
            onDragStart={() => measure(upperArea.current)}
            onDrag={(x) => {
              const ratio = splitRatioAt(x, dragArea.current.left, dragArea.current.width);
              setSplitRatio(ratio);
              storeSize(settings, SPLIT_RATIO_KEY, ratio);
            }}
            onKey={(key) => {
              if (key !== "ArrowLeft" && key !== "ArrowRight") return false;
              setSplitRatio((ratio) => stepSplitRatio(ratio, key === "ArrowLeft" ? -1 : 1));
              return true;
            }}
          />
          <TranscriptPane />
        </div>
        <TimelineStrip />
      </div>
      {activePanel && (
        <>
          <Divider
            onDragStart={() => measure(mainArea.current)}
            onDrag={(x) => {
              const width = sidebarWidthAt(x, dragArea.current.right);
              setSidebarWidth(width);
              storeSize(settings, SIDEBAR_WIDTH_KEY, width);
            }}
            onKey={(key) => {
              if (key !== "ArrowUp" && key !== "ArrowDown") return false;
              setSidebarWidth((width) => stepSidebarWidth(width, key === "ArrowUp" ? -1 : 1));
              return true;
            }}
          />
          <SidePanel name={activePanel} width={sidebarWidth} />
        </>
      )}
    </div>
  );
}
