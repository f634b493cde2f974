// A plain button for an action: its text, its tooltip, dimmed while disabled, pressed
// while active, running the action when pressed.

import type { ReactNode } from "react";
import { useAction } from "./useAction";

export interface ActionButtonProps {
  actionId: string;
  className?: string;
  icon?: ReactNode;
  /** Shown instead of the action's text (for example a spinner while it works). */
  children?: ReactNode;
}

export function ActionButton({ actionId, className, icon, children }: ActionButtonProps) {
  const { action, text, tooltip, enabled, active, run } = useAction(actionId);
  return (
    <button
      type="button"
      className={className}
      title={tooltip}
      disabled={!enabled}
      aria-pressed={action.active ? active : undefined}
      onClick={run}
    >
      {icon}
      {children ?? text}
    </button>
  );
}
