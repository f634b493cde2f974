// The video export's options, top to bottom as the panel shows them: mode, resolution,
// format, zoom, background, the music and clips lines, loudness, enhancement, captions.

import type { HostBridge } from "../core/hostBridge";
import { fileNameOf } from "../core/projectPaths";
import { useEditor } from "../shell/ShellContext";
import { BackgroundOptions } from "./BackgroundOptions";
import { CheckOption, SelectOption, SliderOption } from "./controls";
import { EnhanceOption } from "./EnhanceOption";
import {
  CAPTION_CHOICES,
  formatChoices,
  isSoundOnlyFormat,
  LOUDNESS_TARGETS,
  PAN_LIMITS,
  resolutionChoices,
  upscaleNote,
  ZOOM_FACTOR_LIMITS,
  type CaptionsChoice,
  type ExportFormat,
  type ExportMode,
  type ExportOptions,
  type ExportResolution,
  type ExportZoom,
  type FrameSize,
} from "./rules/exportOptions";

const MODE_CARDS: ReadonlyArray<{ mode: ExportMode; title: string; subtitle: string; tooltip: string }> = [
  {
    mode: "fast",
    title: "Fast",
    subtitle: "Stream copy, seconds",
    tooltip: "Stream copy — fast, no quality loss, but does not apply cuts or effects",
  },
  {
    mode: "reencode",
    title: "Re-encode",
    subtitle: "Custom quality, slower",
    tooltip: "Full re-encode — applies cuts, gain, speed, zoom, captions, and effects",
  },
];

interface VideoOptionsProps {
  options: ExportOptions;
  audioOnly: boolean;
  /** The recording's frame size, null while unknown. */
  sourceSize: FrameSize | null;
  bridge: HostBridge;
  change(patch: Partial<ExportOptions>): void;
  reportError(message: string): void;
}

function ModeCards({ mode, change }: { mode: ExportMode; change(patch: Partial<ExportOptions>): void }) {
  return (
    <div className="export-section">
      <span className="export-field__label" id="export-mode-label">
        Export Mode
      </span>
      <div className="export-mode" role="radiogroup" aria-labelledby="export-mode-label">
        {MODE_CARDS.map((card) => (
          <button
            key={card.mode}
            type="button"
            role="radio"
            aria-checked={mode === card.mode}
            className={`export-mode__card${mode === card.mode ? " export-mode__card--active" : ""}`}
            title={card.tooltip}
            onClick={() => change({ mode: card.mode })}
          >
            <span className="export-mode__title">{card.title}</span>
            <span className="export-mode__subtitle">{card.subtitle}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

function ZoomOptions({ zoom, change }: { zoom: ExportZoom; change(patch: Partial<ExportOptions>): void }) {
  const setZoom = (patch: Partial<ExportZoom>) => change({ zoom: { ...zoom, ...patch } });
  return (
    <CheckOption
      label="Video zoom / punch-in"
      description="Crop and zoom into the center of the video. Requires re-encode."
      tooltip="Crop and reposition the video frame — useful for removing black bars or reframing"
      checked={zoom.enabled}
      onChange={(enabled) => setZoom({ enabled })}
    >
      {zoom.enabled && (
        <div className="export-nested">
          <SliderOption
            label="Zoom:"
            tooltip="Magnification level — 1.0x is original, higher values zoom in"
            value={zoom.zoomFactor}
            shown={`${zoom.zoomFactor.toFixed(2)}x`}
            limits={ZOOM_FACTOR_LIMITS}
            onChange={(zoomFactor) => setZoom({ zoomFactor })}
          />
          <SliderOption
            label="Pan X:"
            tooltip="Horizontal position of the crop window — negative moves left, positive moves right"
            value={zoom.panX}
            shown={`${Math.round(zoom.panX * 100)}%`}
            limits={PAN_LIMITS}
            onChange={(panX) => setZoom({ panX })}
          />
          <SliderOption
            label="Pan Y:"
            tooltip="Vertical position of the crop window — negative moves up, positive moves down"
            value={zoom.panY}
            shown={`${Math.round(zoom.panY * 100)}%`}
            limits={PAN_LIMITS}
            onChange={(panY) => setZoom({ panY })}
          />
        </div>
      )}
    </CheckOption>
  );
}

function AddedMediaLines() {
  const music = useEditor((state) => state.backgroundMusic);
  const clipCount = useEditor((state) => state.additionalClips.length);
  return (
    <>
      {music && <p className="export-line">Background music: {fileNameOf(music.path)}</p>}
      {clipCount > 0 && (
        <p className="export-line">
          {clipCount} additional clip{clipCount > 1 ? "s" : ""} appended
        </p>
      )}
    </>
  );
}

export function VideoOptions({
  options,
  audioOnly,
  sourceSize,
  bridge,
  change,
  reportError,
}: VideoOptionsProps) {
  const upscale = upscaleNote(options.resolution, sourceSize);
  // A sound-only export has no frame to size.
  const sized = options.mode === "reencode" && !audioOnly && !isSoundOnlyFormat(options.format);
  return (
    <>
      <ModeCards mode={options.mode} change={change} />
      {sized && (
        <SelectOption<ExportResolution>
          label="Resolution"
          tooltip="Output video resolution — higher resolution = larger file"
          value={options.resolution}
          choices={resolutionChoices(sourceSize)}
          onChange={(resolution) => change({ resolution })}
        />
      )}
      {options.mode === "reencode" && upscale && (
        <p className="export-hint export-hint--warning export-upscale">{upscale}</p>
      )}
      <SelectOption<ExportFormat>
        label="Format"
        tooltip="Output container format — MP4 is most compatible"
        value={options.format}
        choices={formatChoices()}
        onChange={(format) => change({ format })}
      />
      <ZoomOptions zoom={options.zoom} change={change} />
      {!audioOnly && (
        <BackgroundOptions options={options} bridge={bridge} change={change} reportError={reportError} />
      )}
      <AddedMediaLines />
      <CheckOption
        label="Normalize loudness"
        description="Apply LUFS normalization during export. Requires re-encode."
        tooltip="Normalize audio to a consistent loudness target"
        checked={options.normalizeAudio}
        onChange={(normalizeAudio) => change({ normalizeAudio })}
      >
        {options.normalizeAudio && (
          <div className="export-nested">
            <SelectOption<number>
              label="Loudness target"
              labelHidden
              tooltip="Loudness target — YouTube (-14), Spotify (-16), Broadcast (-23)"
              value={options.normalizeTarget}
              choices={LOUDNESS_TARGETS}
              onChange={(normalizeTarget) => change({ normalizeTarget })}
            />
          </div>
        )}
      </CheckOption>
      <EnhanceOption
        checked={options.enhanceAudio}
        bridge={bridge}
        onChange={(enhanceAudio) => change({ enhanceAudio })}
      />
      <SelectOption<CaptionsChoice>
        label="Captions"
        tooltip="Burn captions into video, export as separate SRT/VTT file, or none"
        value={options.captions}
        choices={CAPTION_CHOICES}
        // A sound-only export has no picture to burn captions into.
        disabledValues={audioOnly || isSoundOnlyFormat(options.format) ? ["burn-in"] : []}
        onChange={(captions) => change({ captions })}
      />
    </>
  );
}
