// The media pane while no media is open: the logo and the two ways to begin.

import { FolderOpen, FileUp } from "lucide-react";
import { ActionButton } from "../actions/ActionButton";
import { Logo } from "./Logo";

export function StartScreen() {
  return (
    <div className="start-screen">
      <Logo />
      <h1 className="start-screen__title">Quillora</h1>
      <div className="start-screen__buttons">
        <ActionButton
          actionId="open-file"
          className="button button--primary button--large"
          icon={<FolderOpen size={18} aria-hidden="true" />}
        />
        <ActionButton
          actionId="load-project"
          className="button button--large"
          icon={<FileUp size={18} aria-hidden="true" />}
        />
      </div>
    </div>
  );
}
