// The app's own modal box on the dark theme: a title, a text and a row of buttons over a
// dimmed window. A press outside the box dismisses it.

import { useEffect, useId, useRef, type ReactNode } from "react";

export interface ModalButton {
  label: string;
  onPress(): void;
  /** The main choice, drawn in the accent colour and focused when the box opens. */
  primary?: boolean;
}

export interface ModalProps {
  title?: string;
  children: ReactNode;
  buttons: ModalButton[];
  /** A press outside the box. */
  onDismiss(): void;
  /** Escape dismisses too (not for boxes whose dismissal deletes something). */
  escapeDismisses?: boolean;
}

export function Modal({ title, children, buttons, onDismiss, escapeDismisses = true }: ModalProps) {
  const titleId = useId();
  const textId = useId();
  const boxRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const primary = boxRef.current?.querySelector<HTMLButtonElement>("button[data-primary='true']");
    (primary ?? boxRef.current?.querySelector<HTMLButtonElement>("button"))?.focus();
  }, []);

  return (
    <div
      className="modal-backdrop"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onDismiss();
      }}
    >
      <div
        ref={boxRef}
        className="modal"
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        aria-describedby={textId}
        onKeyDown={(event) => {
          if (event.key === "Escape" && escapeDismisses) {
            event.stopPropagation();
            onDismiss();
          }
        }}
      >
        {title && (
          <h2 id={titleId} className="modal__title">
            {title}
          </h2>
        )}
        <div id={textId} className="modal__text">
          {children}
        </div>
        <div className="modal__buttons">
          {buttons.map((button) => (
            <button
              key={button.label}
              type="button"
              className={button.primary ? "button button--primary" : "button"}
              data-primary={button.primary ? "true" : undefined}
              onClick={button.onPress}
            >
              {button.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
