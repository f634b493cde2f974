// The pieces the help page is made of: boxes with an icon and a title, numbered steps,
// bullet lines, key caps and bold feature names.

import type { ReactNode } from "react";

export function HelpBox({ icon, title, children }: { icon: ReactNode; title: string; children: ReactNode }) {
  return (
    <section className="panel-box help-box" aria-label={title}>
      <h3 className="panel-box__title">
        {icon}
        {title}
      </h3>
      {children}
    </section>
  );
}

/** A numbered step; without a number it lines up with the numbered ones. */
export function Step({ n, children }: { n?: number; children: ReactNode }) {
  return (
    <div className="help-step">
      <span className={n === undefined ? "help-step__badge help-step__badge--empty" : "help-step__badge"}>
        {n}
      </span>
      <span>{children}</span>
    </div>
  );
}

export function Bullets({ children }: { children: ReactNode }) {
  return <ul className="help-bullets">{children}</ul>;
}

export function Key({ children }: { children: ReactNode }) {
  return <kbd className="key-cap">{children}</kbd>;
}

export function B({ children }: { children: ReactNode }) {
  return <strong>{children}</strong>;
}
