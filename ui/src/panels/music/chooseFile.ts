// Asks the open dialog for one file; a failure of the dialog is reported, a cancel is not.

import { reportFailure } from "../../core/failureReport";
import type { DialogFilter, HostBridge } from "../../core/hostBridge";

export async function chooseFile(
  bridge: HostBridge,
  filters: readonly DialogFilter[],
  showMessage: (text: string) => void,
): Promise<string | null> {
  try {
    const path = await bridge.openFile({ filters });
    return path === "" ? null : path;
  } catch (error) {
    reportFailure(showMessage, "Failed to open file", error);
    return null;
  }
}
