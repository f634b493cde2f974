// Renders one side panel with the shell's services made of fakes (see the shell fixture),
// without the rest of the window. Pass a fixture to set up its fakes before the panel's
// first render.

import type { ReactElement } from "react";
import {
  createShellFixture,
  renderWithServices,
  type ShellFixture,
  type ShellFixtureOptions,
} from "../shell/testing/shellFixture";

export function renderPanel(panel: ReactElement, given: ShellFixture | ShellFixtureOptions = {}) {
  const fixture = "services" in given ? given : createShellFixture(given);
  return { ...fixture, ...renderWithServices(fixture.services, panel) };
}
