// Background removal: the check box (disabled, with the reason, where this machine cannot
// do it), the kind of replacement, and the colour or the image it uses.

import { useEffect } from "react";
import type { HostBridge } from "../core/hostBridge";
import { fileNameOf } from "../core/projectPaths";
import { CheckOption, SelectOption } from "./controls";
import { IMAGE_FILTERS } from "./rules/exportFiles";
import { useHostAvailability } from "./useHostAvailability";
import {
  DEFAULT_BACKGROUND_COLOUR,
  REPLACEMENT_CHOICES,
  type BackgroundReplacement,
  type ExportOptions,
} from "./rules/exportOptions";

export const BACKGROUND_UNAVAILABLE =
  "Not available on this machine: background removal needs MediaPipe, which is not installed.";

interface BackgroundOptionsProps {
  options: ExportOptions;
  bridge: HostBridge;
  change(patch: Partial<ExportOptions>): void;
  reportError(message: string): void;
}

export function BackgroundOptions({ options, bridge, change, reportError }: BackgroundOptionsProps) {
  const availability = useHostAvailability(bridge, "isBackgroundRemovalAvailable", "background removal");
  const unavailable = availability === "unavailable";
  const enabled = options.removeBackground && !unavailable;

  useEffect(() => {
    if (unavailable && options.removeBackground) change({ removeBackground: false });
  }, [unavailable, options.removeBackground, change]);

  const chooseImage = async () => {
    try {
      const path = await bridge.openFile({ filters: IMAGE_FILTERS });
      if (path) change({ backgroundReplacementValue: path });
    } catch (error) {
      console.error("Background image error:", error);
      reportError(`Failed to choose an image: ${error instanceof Error ? error.message : String(error)}`);
    }
  };

  return (
    <CheckOption
      label="Remove background"
      description="Replace or blur the background. Uses MediaPipe if available."
      tooltip="Remove or replace the background behind the speaker"
      checked={enabled}
      disabled={unavailable}
      busy={availability === "checking"}
      onChange={(checked) => change({ removeBackground: checked })}
    >
      {unavailable && (
        <p className="export-hint export-hint--warning" role="note">
          {BACKGROUND_UNAVAILABLE}
        </p>
      )}
      {enabled && (
        <div className="export-nested">
          <SelectOption<BackgroundReplacement>
            label="Background replacement"
            value={options.backgroundReplacement}
            choices={REPLACEMENT_CHOICES}
            // A colour is no image path and a path no colour: each kind starts empty.
            onChange={(kind) => change({ backgroundReplacement: kind, backgroundReplacementValue: "" })}
          />
          {options.backgroundReplacement === "color" && (
            <input
              type="text"
              className="export-text"
              aria-label="Background colour"
              placeholder={DEFAULT_BACKGROUND_COLOUR}
              value={options.backgroundReplacementValue || DEFAULT_BACKGROUND_COLOUR}
              onChange={(event) => change({ backgroundReplacementValue: event.target.value })}
            />
          )}
          {options.backgroundReplacement === "image" && (
            <>
              <div className="export-image-choice">
                <input
                  type="text"
                  className="export-text"
                  aria-label="Background image"
                  placeholder="/path/to/image.png"
                  value={options.backgroundReplacementValue}
                  title={options.backgroundReplacementValue || undefined}
                  onChange={(event) => change({ backgroundReplacementValue: event.target.value })}
                />
                <button
                  type="button"
                  className="button export-secondary-button"
                  onClick={() => void chooseImage()}
                >
                  Choose Image...
                </button>
              </div>
              {options.backgroundReplacementValue && (
                <p className="export-hint">Image: {fileNameOf(options.backgroundReplacementValue)}</p>
              )}
              <p className="export-hint">Place a background image file path above.</p>
            </>
          )}
        </div>
      )}
    </CheckOption>
  );
}
