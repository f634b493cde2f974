import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { ShellProvider, useEditor } from "./ShellContext";
import { createShellFixture } from "./testing/shellFixture";

function CutCount() {
  const cuts = useEditor((state) => state.cutRanges);
  return <p>{cuts.length} cuts</p>;
}

describe("useEditor", () => {
  it("re-renders a view when the field it selects changes", () => {
    const { services } = createShellFixture();
    render(
      <ShellProvider value={services}>
        <CutCount />
      </ShellProvider>,
    );
    expect(screen.getByText("0 cuts")).toBeInTheDocument();
    act(() => {
      services.editor.getState().loadVideo("/media/talk.mp4");
      services.editor.getState().setDuration(10);
      services.editor.getState().addCutRange(1, 2);
    });
    expect(screen.getByText("1 cuts")).toBeInTheDocument();
  });
});
