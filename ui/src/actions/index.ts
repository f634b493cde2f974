export { buttonTextOf, type Action, type ActionContext, type ActionState, type DefaultKeys } from "./action";
export { ActionButton, type ActionButtonProps } from "./ActionButton";
export { createActionRegistry, type ActionRegistry } from "./registry";
export { ACTION_TABLE } from "./table";
export { useAction, type ActionView } from "./useAction";
export { addZoneOver, addZoneOverMarks, addZoneOverSelection, type NewZoneValues } from "./zoneEdits";
