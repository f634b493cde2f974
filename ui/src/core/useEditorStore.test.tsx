import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { editorStore } from "./editorStore";
import { useEditorStore } from "./useEditorStore";

function CutCount() {
  const cuts = useEditorStore((state) => state.cutRanges);
  return <p>{cuts.length} cuts</p>;
}

describe("useEditorStore", () => {
  it("re-renders a view when the field it selects changes", () => {
    render(<CutCount />);
    expect(screen.getByText("0 cuts")).toBeInTheDocument();
    act(() => {
      editorStore.getState().loadVideo("/media/talk.mp4");
      editorStore.getState().setDuration(10);
      editorStore.getState().addCutRange(1, 2);
    });
    expect(screen.getByText("1 cuts")).toBeInTheDocument();
  });
});
