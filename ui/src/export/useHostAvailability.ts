// Whether this machine can do something the export offers, as the host answers it.

import { useEffect, useState } from "react";
import type { HostBridge } from "../core/hostBridge";

export type Availability = "checking" | "available" | "unavailable" | "unknown";

type Question = "isBackgroundRemovalAvailable" | "isDeepFilterAvailable";

/**
 * Asks the host once per mount; "unknown" when it could not answer. The service checks again
 * when exporting, so an unanswered question blocks nothing.
 */
export function useHostAvailability(bridge: HostBridge, question: Question, what: string): Availability {
  const [availability, setAvailability] = useState<Availability>("checking");
  useEffect(() => {
    let live = true;
    bridge[question]().then(
      (available) => live && setAvailability(available ? "available" : "unavailable"),
      (error: unknown) => {
        console.warn(`Could not learn whether ${what} is available:`, error);
        if (live) setAvailability("unknown");
      },
    );
    return () => {
      live = false;
    };
  }, [bridge, question, what]);
  return availability;
}
