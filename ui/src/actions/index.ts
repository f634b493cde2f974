export { buttonTextOf, type Action, type ActionContext, type ActionState, type DefaultKeys } from "./action";
export { ActionButton, type ActionButtonProps } from "./ActionButton";
export { createActionRegistry, type ActionRegistry } from "./registry";
export { ACTION_TABLE } from "./table";
export { useAction, type ActionView } from "./useAction";
export { addZoneOver, addZoneOverMarks, addZoneOverSelection, type NewZoneValues } from "./zoneEdits";
export {
  PANEL_NAMES,
  type AiActivity,
  type FileFlows,
  type PanelName,
  type ReadableStore,
  type ShellViewControls,
  type ShellViewState,
} from "./capabilities";
export { ActionRegistryProvider, useActionRegistry } from "./registryContext";
export { createShuttle, type Shuttle } from "./shuttle";
export { usePanelActions } from "./usePanelActions";
