// A small square button showing only an icon; its tooltip is also its accessible name.

import type { ReactNode } from "react";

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
