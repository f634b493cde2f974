// The media pane while no media is open: the logo and the two ways to begin.

import { FolderOpen, FileUp } from "lucide-react";
import { Logo } from "./Logo";
import { useServices } from "./ShellContext";

export function StartScreen() {
  const { flows: actions } = useServices();
  return (
    <div className="start-screen">
      <Logo />
      <h1 className="start-screen__title">Quillora</h1>
      <div className="start-screen__buttons">
        <button type="button" className="button button--primary button--large" onClick={actions.openFile}>
          <FolderOpen size={18} aria-hidden="true" />
          Open File
        </button>
        <button type="button" className="button button--large" onClick={actions.loadProject}>
          <FileUp size={18} aria-hidden="true" />
          Load Project
        </button>
      </div>
    </div>
  );
}
