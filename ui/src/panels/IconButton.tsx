// A small square button showing only an icon; its tooltip is also its accessible name.

import type { ReactNode } from "react";
import { useAction } from "../actions/useAction";

export interface IconButtonProps {
  title: string;
  /** The accessible name when it should say more than the tooltip. */
  label?: string;
  danger?: boolean;
  disabled?: boolean;
  onPress(): void;
  children: ReactNode;
}

export function IconButton({ title, label, danger, disabled, onPress, children }: IconButtonProps) {
  return (
    <button
      type="button"
      className={danger ? "panel-icon-button panel-icon-button--danger" : "panel-icon-button"}
      title={title}
      aria-label={label ?? title}
      disabled={disabled}
      onClick={onPress}
    >
      {children}
    </button>
  );
}

/** An icon button for an action of the table: its tooltip, state and run. */
export function ActionIconButton({
  actionId,
  danger,
  children,
}: {
  actionId: string;
  danger?: boolean;
  children: ReactNode;
}) {
  const { tooltip, enabled, run } = useAction(actionId);
  return (
    <IconButton title={tooltip} danger={danger} disabled={!enabled} onPress={run}>
      {children}
    </IconButton>
  );
}
