import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ShellProvider } from "../shell/ShellContext";
import { createShellFixture } from "../shell/testing/shellFixture";
import { ActionButton } from "./ActionButton";

afterEach(cleanup);

describe("an action's button", () => {
  it("follows the action's state and text, and runs it when pressed", () => {
    const { services } = createShellFixture();
    render(
      <ShellProvider value={services}>
        <ActionButton actionId="panel-zones" />
        <ActionButton actionId="selection-gain" />
      </ShellProvider>,
    );
    const zones = screen.getByRole("button", { name: "Edit Zones" });
    expect(zones).toBeDisabled();
    expect(zones).toHaveAttribute("title", expect.stringContaining("Open zone editor panel"));
    expect(screen.getByRole("button", { name: "Gain (+3.0 dB)" })).toBeInTheDocument();

    act(() => services.editor.getState().loadVideo("/media/talk.mp4"));
    expect(zones).toBeEnabled();
    expect(zones).toHaveAttribute("aria-pressed", "false");
    fireEvent.click(zones);
    expect(services.shell.getState().activePanel).toBe("zones");
    expect(zones).toHaveAttribute("aria-pressed", "true");

    act(() => services.shell.getState().setNewGainFromField("-6"));
    expect(screen.getByRole("button", { name: "Gain (-6.0 dB)" })).toBeInTheDocument();
  });
});
