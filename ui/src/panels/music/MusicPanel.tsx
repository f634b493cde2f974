// The "Bkg. Music" side panel: choose a music file, set its volume and automatic ducking,
// or remove it. The music is mixed in only at export.

import { Music, X } from "lucide-react";
import { ActionButton, usePanelActions } from "../../actions";
import { useState } from "react";
import type { BackgroundMusic } from "../../core/documentTypes";
import { fileNameOf } from "../../core/projectPaths";
import { useEditor, useServices } from "../../shell/ShellContext";
import { ActionIconButton } from "../IconButton";
import { createMusicActions } from "./musicActions";
import { DUCKING_SLIDERS, VOLUME_SLIDER, type MusicSlider } from "./musicSettings";
import { useSliderStep } from "./useSliderStep";
import "../panelLayout.css";
import "./music.css";

function MusicSliderRow({ slider, music }: { slider: MusicSlider; music: BackgroundMusic }) {
  const { editor } = useServices();
  const name = slider.label.replace(/:$/, "");
  const step = useSliderStep(name);
  const value = music[slider.field];
  return (
    <label className="panel-slider" title={slider.title}>
      <span className="panel-slider__head">
        <span>{slider.label}</span>
        <span className="panel-slider__value">
          {value}
          {slider.unit}
        </span>
      </span>
      <input
        type="range"
        min={slider.min}
        max={slider.max}
        step={slider.step}
        value={value}
        aria-label={name}
        onPointerDown={step.begin}
        onBlur={step.end}
        onChange={(event) => {
          const changes = { [slider.field]: Number(event.target.value) };
          step.change(() => editor.getState().updateBackgroundMusic(changes));
        }}
      />
    </label>
  );
}

function MusicSettings({ music }: { music: BackgroundMusic }) {
  const { editor } = useServices();
  const update = (changes: Partial<BackgroundMusic>) => editor.getState().updateBackgroundMusic(changes);
  return (
    <>
      <div className="music-panel__file">
        <Music size={16} aria-hidden="true" />
        <span className="music-panel__name" title={music.path}>
          {fileNameOf(music.path)}
        </span>
        <ActionIconButton actionId="remove-music" danger>
          <X size={15} />
        </ActionIconButton>
      </div>
      <MusicSliderRow slider={VOLUME_SLIDER} music={music} />
      <label className="panel-check" title="Automatically lower music volume when speech is detected">
        <input
          type="checkbox"
          checked={music.duckingEnabled}
          onChange={(event) => update({ duckingEnabled: event.target.checked })}
        />
        <span>
          Auto-ducking
          <span className="panel-check__hint">Lower music volume when speech is detected</span>
        </span>
      </label>
      {music.duckingEnabled &&
        DUCKING_SLIDERS.map((slider) => <MusicSliderRow key={slider.field} slider={slider} music={music} />)}
      <p className="panel__note">
        The music will be mixed during export. Enable auto-ducking to lower music volume whenever speech is
        active.
      </p>
    </>
  );
}

export function MusicPanel() {
  const { bridge } = useServices();
  const [actions] = useState(() => createMusicActions(bridge));
  return usePanelActions(actions) ? <MusicPanelContent /> : null;
}

function MusicPanelContent() {
  const music = useEditor((state) => state.backgroundMusic);
  return (
    <section className="panel music-panel">
      <h2 className="panel__title">
        <Music size={16} aria-hidden="true" />
        Background Music
      </h2>
      {music ? (
        <MusicSettings music={music} />
      ) : (
        <ActionButton
          actionId="load-music"
          className="button button--primary music-panel__load"
          icon={<Music size={15} aria-hidden="true" />}
        />
      )}
    </section>
  );
}
