// Gives views the window's action registry. The shell's provider puts it in place along
// with the rest of the window's services.

import { createContext, useContext } from "react";
import type { ActionRegistry } from "./registry";

const RegistryContext = createContext<ActionRegistry | null>(null);

export const ActionRegistryProvider = RegistryContext.Provider;

export function useActionRegistry(): ActionRegistry {
  const registry = useContext(RegistryContext);
  if (!registry) throw new Error("Views that show actions need an ActionRegistryProvider");
  return registry;
}
