// Gives the shell's views the services of their window.

import { createContext, useContext, type ReactNode } from "react";
import { ActionRegistryProvider } from "../actions";
import { useStore } from "zustand";
import type { EditorState } from "../core/editorStore";
import type { ProjectSessionState } from "../core/projectSession";
import type { ShellServices } from "./shellServices";
import type { ShellState } from "./shellStore";

const ShellContext = createContext<ShellServices | null>(null);

/** Gives the views the window's services, its action registry among them. */
export function ShellProvider({ value, children }: { value: ShellServices; children?: ReactNode }) {
  return (
    <ShellContext.Provider value={value}>
      <ActionRegistryProvider value={value.actions}>{children}</ActionRegistryProvider>
    </ShellContext.Provider>
  );
}

export function useServices(): ShellServices {
  const services = useContext(ShellContext);
  if (!services) throw new Error("The shell's views need a ShellProvider");
  return services;
}

/** One field (or operation) of the editor store; re-renders when it changes by identity. */
export function useEditor<T>(selector: (state: EditorState) => T): T {
  return useStore(useServices().editor, selector);
}

export function useShell<T>(selector: (state: ShellState) => T): T {
  return useStore(useServices().shell, selector);
}

export function useSession<T>(selector: (state: ProjectSessionState) => T): T {
  return useStore(useServices().session.state, selector);
}
