// The question before the timeline deletes its selected zone, in the look of the zone
// editor's: "Delete this zone?" over the zone's kind and span. A zone that leaves the
// document while the question is open (undo, the zone editor) answers it with no.

import { useEffect } from "react";
import type { ZoneKind } from "../core/documentTypes";
import { ConfirmBox } from "../panels/shared/ConfirmBox";
import { formatZoneSpan } from "../panels/zones/rules/zoneRules";
import { useEditor } from "../shell/ShellContext";
import { findZone, type SelectedZone } from "./model/zones";
import { DELETE_ZONE_QUESTION } from "./timelineActions";
import { zoneLists } from "./zoneOperations";

const NOUNS: Record<ZoneKind, string> = {
  cut: "Cut zone",
  mute: "Mute zone",
  gain: "Gain zone",
  speed: "Speed zone",
};

export interface PendingDelete {
  zone: SelectedZone;
  answer(yes: boolean): void;
}

export function DeleteZoneQuestion({ pending }: { pending: PendingDelete }) {
  const zone = useEditor((state) => findZone(zoneLists(state), pending.zone));
  useEffect(() => {
    if (!zone) pending.answer(false);
  }, [zone, pending]);
  if (!zone) return null;
  return (
    <ConfirmBox
      question={DELETE_ZONE_QUESTION}
      detail={`${NOUNS[pending.zone.type]} ${formatZoneSpan(zone)}`}
      onNo={() => pending.answer(false)}
      onYes={() => pending.answer(true)}
    />
  );
}
