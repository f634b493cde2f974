// The toolbar row: the File menu, the four zone buttons with the values for new gain and
// speed zones, and the buttons that open the side panels. Every button shows and runs an
// action of the action table.

import { Fragment, useRef, type ReactNode } from "react";
import {
  Bookmark,
  ChevronDown,
  CircleHelp,
  Download,
  Film,
  FileText,
  FoldHorizontal,
  Gauge,
  Layers,
  Music,
  Scissors,
  Settings,
  Sparkles,
  Volume2,
  VolumeX,
} from "lucide-react";
import { useAction } from "../actions/useAction";
import type { ZoneKind } from "../core/documentTypes";
import { MAX_SPEED, MIN_SPEED } from "../core/editDecisions";
import { FileMenu } from "./FileMenu";
import { NumberField } from "./NumberField";
import { useServices, useShell } from "./ShellContext";
import { MAX_NEW_GAIN_DB, MIN_NEW_GAIN_DB } from "./toolbarFields";

const ICON_SIZE = 15;

interface ToolbarButtonProps {
  actionId: string;
  icon: ReactNode;
  kind?: ZoneKind;
}

function ToolbarButton({ actionId, icon, kind }: ToolbarButtonProps) {
  const { text, tooltip, enabled, active, run } = useAction(actionId);
  const classes = ["toolbar-button"];
  if (active) classes.push("toolbar-button--active");
  if (kind) classes.push(`toolbar-button--${kind}`);
  return (
    <button
      type="button"
      className={classes.join(" ")}
      title={tooltip}
      aria-pressed={active}
      disabled={!enabled}
      onClick={run}
    >
      {icon}
      <span>{text}</span>
    </button>
  );
}

const ZONE_BUTTONS: Array<{ kind: ZoneKind; icon: ReactNode }> = [
  { kind: "cut", icon: <Scissors size={ICON_SIZE} /> },
  { kind: "mute", icon: <VolumeX size={ICON_SIZE} /> },
  { kind: "gain", icon: <Volume2 size={ICON_SIZE} /> },
  { kind: "speed", icon: <Gauge size={ICON_SIZE} /> },
];

const PANEL_BUTTONS: Array<{ actionId: string; icon: ReactNode; separatorAfter?: boolean }> = [
  { actionId: "panel-zones", icon: <Layers size={ICON_SIZE} /> },
  { actionId: "panel-silence", icon: <FoldHorizontal size={ICON_SIZE} /> },
  { actionId: "panel-markers", icon: <Bookmark size={ICON_SIZE} /> },
  { actionId: "panel-music", icon: <Music size={ICON_SIZE} /> },
  { actionId: "panel-append", icon: <Film size={ICON_SIZE} />, separatorAfter: true },
  { actionId: "panel-ai", icon: <Sparkles size={ICON_SIZE} /> },
  { actionId: "export", icon: <Download size={ICON_SIZE} /> },
  { actionId: "panel-settings", icon: <Settings size={ICON_SIZE} /> },
  { actionId: "panel-help", icon: <CircleHelp size={ICON_SIZE} /> },
];

function Separator() {
  return <div className="toolbar-separator" role="separator" aria-orientation="vertical" />;
}

export function Toolbar() {
  const { shell } = useServices();
  const newGainDb = useShell((state) => state.newGainDb);
  const newSpeed = useShell((state) => state.newSpeed);
  const fileButton = useRef<HTMLDivElement>(null);
  const view = shell.getState;

  return (
    <header className="toolbar" role="toolbar" aria-label="Editor toolbar">
      <div className="toolbar-file" ref={fileButton}>
        <ToolbarButton actionId="file-menu" icon={<FileText size={ICON_SIZE} />} />
        <ChevronDown className="toolbar-file__chevron" size={12} aria-hidden="true" />
        <FileMenu anchor={fileButton} />
      </div>
      {ZONE_BUTTONS.map(({ kind, icon }) => (
        <Fragment key={kind}>
          <ToolbarButton actionId={`zone-${kind}`} icon={icon} kind={kind} />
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
      {PANEL_BUTTONS.map(({ actionId, icon, separatorAfter }) => (
        <Fragment key={actionId}>
          <ToolbarButton actionId={actionId} icon={icon} />
          {separatorAfter && <Separator />}
        </Fragment>
      ))}
    </header>
  );
}
