// The toolbar row: the File menu, the four zone buttons with the values for new gain and
// speed zones, and the buttons that open the side panels.

import { Fragment, useRef, type ReactNode } from "react";
import {
  Bookmark,
  ChevronDown,
  CircleHelp,
  Download,
  Film,
  FileText,
  Gauge,
  Layers,
  Music,
  Scissors,
  Settings,
  Sparkles,
  Volume2,
  VolumeX,
} from "lucide-react";
import type { ZoneKind } from "../core/documentTypes";
import { MAX_SPEED, MIN_SPEED } from "../core/editDecisions";
import { FileMenu } from "./FileMenu";
import { NumberField } from "./NumberField";
import { useEditor, useServices, useShell } from "./ShellContext";
import type { PanelName } from "./shellStore";
import { MAX_NEW_GAIN_DB, MIN_NEW_GAIN_DB } from "./toolbarFields";

const ICON_SIZE = 15;

interface ToolbarButtonProps {
  label: string;
  title?: string;
  icon: ReactNode;
  active?: boolean;
  enabled?: boolean;
  onPress(): void;
  kind?: ZoneKind;
}

function ToolbarButton({
  label,
  title,
  icon,
  active = false,
  enabled = true,
  onPress,
  kind,
}: ToolbarButtonProps) {
  const classes = ["toolbar-button"];
  if (active) classes.push("toolbar-button--active");
  if (kind) classes.push(`toolbar-button--${kind}`);
  return (
    <button
      type="button"
      className={classes.join(" ")}
      title={title ?? label}
      aria-pressed={active}
      disabled={!enabled}
      onClick={onPress}
    >
      {icon}
      <span>{label}</span>
    </button>
  );
}

const ZONE_BUTTONS: Array<{ kind: ZoneKind; label: string; title: string; icon: ReactNode }> = [
  {
    kind: "cut",
    label: "Cut",
    title: "Cut selected word range or mark in/out area — removes the segment from output",
    icon: <Scissors size={ICON_SIZE} />,
  },
  {
    kind: "mute",
    label: "Mute",
    title: "Mute selected word range or mark in/out area — silences audio, keeps video",
    icon: <VolumeX size={ICON_SIZE} />,
  },
  {
    kind: "gain",
    label: "Sound Gain",
    title: "Add gain zone from selection or mark in/out — adjust volume up or down",
    icon: <Volume2 size={ICON_SIZE} />,
  },
  {
    kind: "speed",
    label: "Speed Adjust",
    title: "Add speed zone from selection or mark in/out — change playback speed",
    icon: <Gauge size={ICON_SIZE} />,
  },
];

type PanelRule = "always" | "media" | "words";

const PANEL_BUTTONS: Array<{
  panel: PanelName;
  label: string;
  title?: string;
  icon: ReactNode;
  enabledWhen: PanelRule;
  separatorAfter?: boolean;
}> = [
  {
    panel: "zones",
    label: "Edit Zones",
    title: "Open zone editor panel — view and manage all cut, mute, gain, and speed zones",
    icon: <Layers size={ICON_SIZE} />,
    enabledWhen: "media",
  },
  {
    panel: "silence",
    label: "Trim Silence",
    title: "Detect and remove silent pauses — batch-removes silence above a configurable threshold",
    icon: (
      <span className="toolbar-button__letters" aria-hidden="true">
        PA
      </span>
    ),
    enabledWhen: "media",
  },
  {
    panel: "markers",
    label: "Chapter Marks",
    title: "Add and manage timeline markers — chapter points, key moments, YouTube timestamps",
    icon: <Bookmark size={ICON_SIZE} />,
    enabledWhen: "media",
  },
  {
    panel: "music",
    label: "Bkg. Music",
    title: "Add background music track with auto-ducking — music lowers when someone speaks",
    icon: <Music size={ICON_SIZE} />,
    enabledWhen: "media",
  },
  {
    panel: "append",
    label: "Add Clips",
    title: "Append additional video clips — concatenate multiple files during export",
    icon: <Film size={ICON_SIZE} />,
    enabledWhen: "media",
    separatorAfter: true,
  },
  {
    panel: "ai",
    label: "AI Tools",
    title: "AI filler detection, clip suggestions, and transcript analysis",
    icon: <Sparkles size={ICON_SIZE} />,
    enabledWhen: "words",
  },
  { panel: "export", label: "Export", icon: <Download size={ICON_SIZE} />, enabledWhen: "media" },
  { panel: "settings", label: "Settings", icon: <Settings size={ICON_SIZE} />, enabledWhen: "always" },
  {
    panel: "help",
    label: "Help",
    title: "View help and feature documentation",
    icon: <CircleHelp size={ICON_SIZE} />,
    enabledWhen: "always",
  },
];

function Separator() {
  return <div className="toolbar-separator" role="separator" aria-orientation="vertical" />;
}

export function Toolbar() {
  const { actions, shell } = useServices();
  const fileMenuOpen = useShell((state) => state.fileMenuOpen);
  const zoneModes = useShell((state) => state.zoneModes);
  const activePanel = useShell((state) => state.activePanel);
  const newGainDb = useShell((state) => state.newGainDb);
  const newSpeed = useShell((state) => state.newSpeed);
  const mediaOpen = useEditor((state) => state.videoPath !== null);
  const hasWords = useEditor((state) => state.words.length > 0);
  const fileButton = useRef<HTMLDivElement>(null);

  const enabled: Record<PanelRule, boolean> = { always: true, media: mediaOpen, words: hasWords };
  const view = shell.getState;

  return (
    <header className="toolbar" role="toolbar" aria-label="Editor toolbar">
      <div className="toolbar-file" ref={fileButton}>
        <ToolbarButton
          label="File"
          icon={<FileText size={ICON_SIZE} />}
          active={fileMenuOpen}
          onPress={() => view().setFileMenuOpen(!view().fileMenuOpen)}
        />
        <ChevronDown className="toolbar-file__chevron" size={12} aria-hidden="true" />
        <FileMenu anchor={fileButton} />
      </div>
      {ZONE_BUTTONS.map(({ kind, label, title, icon }) => (
        <Fragment key={kind}>
          <ToolbarButton
            label={label}
            title={title}
            icon={icon}
            kind={kind}
            active={zoneModes[kind]}
            onPress={() => actions.run(`zone-${kind}`)}
          />
          {kind === "gain" && (
            <NumberField
              label="Gain for new gain zones"
              title="Volume adjustment in decibels for new gain zones — positive boosts, negative reduces"
              value={newGainDb}
              min={MIN_NEW_GAIN_DB}
              max={MAX_NEW_GAIN_DB}
              step={0.5}
              unit="dB"
              onCommit={(text) => view().setNewGainFromField(text)}
            />
          )}
          {kind === "speed" && (
            <NumberField
              label="Speed for new speed zones"
              title="Playback speed multiplier for new speed zones — 1x is normal, 2x is double speed"
              value={newSpeed}
              min={MIN_SPEED}
              max={MAX_SPEED}
              step={0.05}
              unit="x"
              onCommit={(text) => view().setNewSpeedFromField(text)}
            />
          )}
        </Fragment>
      ))}
      <Separator />
      {PANEL_BUTTONS.map(({ panel, label, title, icon, enabledWhen, separatorAfter }) => (
        <Fragment key={panel}>
          <ToolbarButton
            label={label}
            title={title}
            icon={icon}
            active={activePanel === panel}
            enabled={enabled[enabledWhen]}
            onPress={() => view().togglePanel(panel)}
          />
          {separatorAfter && <Separator />}
        </Fragment>
      ))}
    </header>
  );
}
