// The panels' small square buttons with an icon; the tooltip also names the button unless
// a longer accessible name is given.

import type { ReactNode } from "react";

export interface IconButtonProps {
  title: string;
  /** The accessible name; the tooltip by default. */
  label?: string;
  danger?: boolean;
  type?: "button" | "submit";
  onClick?(): void;
  children: ReactNode;
}

export function IconButton({
  title,
  label,
  danger = false,
  type = "button",
  onClick,
  children,
}: IconButtonProps) {
  return (
    <button
      type={type}
      className={danger ? "panel-icon-button panel-icon-button--danger" : "panel-icon-button"}
      title={title}
      aria-label={label ?? title}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
