// The zone preview margin and the low-confidence word threshold.

import { MAX_ZONE_PREVIEW_PADDING_SECONDS } from "../../core/store/settingsStore";
import { useSettingText } from "../../core/useSettingText";
import { useEditor, useServices } from "../../shell/ShellContext";
import {
  CONFIDENCE_THRESHOLD_KEY,
  confidenceThresholdFromText,
  writeConfidenceThreshold,
} from "../../shell/transcript";
import { SliderField } from "./SliderField";

export function PlaybackSettings() {
  const { editor } = useServices();
  const padding = useEditor((state) => state.zonePreviewPaddingSeconds);
  return (
    <div className="panel-box">
      <h3 className="panel-box__title">Playback</h3>
      <span className="settings-label">Zone preview padding (seconds before and after)</span>
      <SliderField
        label="Zone preview padding"
        title="Extra time in seconds to show before and after each zone during preview"
        value={padding}
        min={0}
        max={MAX_ZONE_PREVIEW_PADDING_SECONDS}
        step={0.25}
        unit="s"
        onChange={(seconds) => editor.getState().setZonePreviewPaddingSeconds(seconds)}
      />
    </div>
  );
}

export function ConfidenceThresholdSettings() {
  const { settings } = useServices();
  const threshold = confidenceThresholdFromText(useSettingText(settings, CONFIDENCE_THRESHOLD_KEY));
  return (
    <div className="panel-box">
      <h3 className="panel-box__title">Low-Confidence Word Threshold</h3>
      <p className="panel__note">
        Words with confidence below this value are highlighted with an orange dotted underline. Whisper often
        gets homophones and proper nouns wrong at low confidence.
      </p>
      <SliderField
        label="Low-confidence threshold"
        title="Words below this confidence get an orange underline — lower values show fewer warnings"
        value={threshold}
        min={0}
        max={1}
        step={0.05}
        onChange={(value) => writeConfidenceThreshold(settings, value)}
      />
      <div className="threshold-scale">
        <span>Show all</span>
        <span className="threshold-scale__value">{threshold.toFixed(2)}</span>
        <span>Strict</span>
      </div>
    </div>
  );
}
