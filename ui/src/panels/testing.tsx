// Renders one side panel with the shell's services made of fakes (see the shell fixture),
// without the rest of the window. Pass a fixture to set up its fakes before the panel's
// first render.

import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { ShellProvider } from "../shell/ShellContext";
import { createShellFixture, type ShellFixture } from "../shell/testing/shellFixture";

type FixtureOptions = Parameters<typeof createShellFixture>[0];

export function renderPanel(panel: ReactElement, given: ShellFixture | FixtureOptions = {}) {
  const fixture = given && "services" in given ? given : createShellFixture(given);
  const view = render(<ShellProvider value={fixture.services}>{panel}</ShellProvider>);
  return { ...fixture, ...view };
}
