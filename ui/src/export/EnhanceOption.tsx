// "Enhance audio": the check box, and a line saying which clean-up this machine will run, as
// the host answers it (the neural denoiser when its model is in place, else ffmpeg's filters).

import type { HostBridge } from "../core/hostBridge";
import { CheckOption } from "./controls";
import { type Availability, useHostAvailability } from "./useHostAvailability";

export const NEURAL_CLEANUP = "Runs DeepFilterNet 3, a neural speech denoiser, with mains hum notched out.";
export const FILTER_CLEANUP =
  "Runs ffmpeg filters: hum notches and noise reduction learned from the quietest moment. " +
  "For the neural denoiser, put DeepFilterNet3_onnx.tar.gz in ~/.local/share/com.quillora.app/models.";
const UNKNOWN_CLEANUP = "The clean-up is chosen when the export starts.";

const DESCRIPTIONS: Record<Availability, string | undefined> = {
  checking: undefined,
  available: NEURAL_CLEANUP,
  unavailable: FILTER_CLEANUP,
  unknown: UNKNOWN_CLEANUP,
};

interface EnhanceOptionProps {
  checked: boolean;
  bridge: HostBridge;
  onChange(checked: boolean): void;
}

export function EnhanceOption({ checked, bridge, onChange }: EnhanceOptionProps) {
  const denoiser = useHostAvailability(bridge, "isDeepFilterAvailable", "the neural denoiser");
  return (
    <CheckOption
      label="Enhance audio (Studio Sound)"
      description={checked ? DESCRIPTIONS[denoiser] : undefined}
      tooltip="Reduce background noise and mains hum under the speech"
      checked={checked}
      onChange={onChange}
    />
  );
}
