import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PauseRange } from "../../core/documentTypes";
import { createShellFixture, openTranscribedMedia, renderShell } from "../../shell/testing/shellFixture";
import { makeWords } from "../../test/words";
import { SilenceTrimmerPanel } from "./SilenceTrimmerPanel";

afterEach(cleanup);

const pause = (start: number, end: number): PauseRange => ({ start, end, duration: end - start });
const json = (body: unknown, status = 200, statusText = "OK") =>
  new Response(JSON.stringify(body), { status, statusText, headers: { "Content-Type": "application/json" } });

/**
 * The shell with media open and the silence trimmer showing; `detect` answers detection
 * requests, `levels` the request for the recording's levels (by default the service has none).
 */
function setup(
  detect: (body: Record<string, unknown>) => Promise<Response> | Response,
  levels: () => Response = () => new Response("", { status: 404, statusText: "Not Found" }),
) {
  const requests: Array<Record<string, unknown>> = [];
  const answer = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
    if (String(url).includes("/audio/levels?")) return levels();
    const body = JSON.parse(String(init?.body));
    requests.push({ url: String(url), ...body });
    return detect(body);
  }) as typeof fetch;
  const shell = renderShell(createShellFixture({ fetch: answer, panels: { silence: SilenceTrimmerPanel } }));
  const editor = () => shell.services.editor.getState();
  act(() => openTranscribedMedia(shell.services, makeWords(["hello", 1, 2]), 60));
  fireEvent.click(screen.getByRole("button", { name: /^Trim Silence$/ }));
  const panel = within(screen.getByRole("complementary", { name: "Trim Silence" }));
  const type = (label: string, text: string) =>
    fireEvent.change(panel.getByLabelText(label), { target: { value: text } });
  const press = (name: string) => fireEvent.click(panel.getByRole("button", { name }));
  const detectNow = async () => {
    press("Detect Pauses");
    await waitFor(() => expect(panel.getByRole("button", { name: "Detect Pauses" })).toBeEnabled());
  };
  return { ...shell, editor, panel, requests, type, press, detectNow };
}

const status = () => screen.getByRole("status").textContent;
const cutSpans = (cuts: Array<{ start: number; end: number }>) =>
  cuts.map((cut) => [Number(cut.start.toFixed(3)), Number(cut.end.toFixed(3))]);

describe("detecting pauses", () => {
  it("starts from the threshold measured for the recording, unless the user typed one", async () => {
    const measured = { noise_floor_db: -52.3, speech_db: -8.1, suggested_silence_db: -43 };
    const { panel, requests, type, detectNow } = setup(
      () => json({ ranges: [] }),
      () => json(measured),
    );
    const hint =
      "This recording: pauses at \u221252 dB, speech at \u22128 dB; suggested threshold \u221243 dB";
    await waitFor(() => expect(panel.getByText(hint)).toBeInTheDocument());
    expect(panel.getByLabelText("Silence threshold (dB)")).toHaveValue(-43);
    await detectNow();
    expect(requests.at(-1)?.silence_db).toBe(-43);
    type("Silence threshold (dB)", "-30");
    await detectNow();
    expect(requests.at(-1)?.silence_db).toBe(-30);
  });

  it("sends the path and the detection fields, and lists at most 50 of the pauses found", async () => {
    const found = Array.from({ length: 60 }, (_, i) => pause(i, i + 0.5));
    const { panel, requests, type, detectNow } = setup(() => json({ ranges: found }));
    type("Minimum pause length (ms)", "0");
    type("Silence threshold (dB)", "-42");
    await detectNow();
    expect(requests).toEqual([
      {
        url: "http://127.0.0.1:8000/audio/detect-silence",
        input_path: "/media/talk.mp4",
        min_silence_ms: 500,
        silence_db: -42,
      },
    ]);
    expect(status()).toBe("Detected 60 pauses.");
    expect(panel.getByRole("heading", { name: "Detected 60 pauses" })).toBeInTheDocument();
    const listed = within(panel.getByRole("list")).getAllByRole("listitem");
    expect(listed).toHaveLength(50);
    expect(listed[1]).toHaveTextContent("1.00s - 1.50s (0.50s)");
  });

  it("shows a spinner and refuses a second request while one runs", async () => {
    let answer: (response: Response) => void = () => {};
    const { panel, press, requests } = setup(() => new Promise<Response>((resolve) => (answer = resolve)));
    press("Detect Pauses");
    const busy = panel.getByRole("button", { name: "Detecting pauses..." });
    expect(busy).toBeDisabled();
    expect(busy).toHaveAttribute("title", "Scan the entire audio track for silent pauses");
    await act(async () => answer(json({})));
    expect(panel.getByRole("button", { name: "Detect Pauses" })).toBeEnabled();
    expect(requests).toHaveLength(1);
    expect(status()).toBe("Detected 0 pauses.");
  });

  it.each([
    [
      "a 404 without detail",
      () => new Response("Not here", { status: 404, statusText: "Not Found" }),
      "Silence detection failed: HTTP 404 Not Found (endpoint missing: restart backend to load /audio/detect-silence)",
    ],
    [
      "an error with detail",
      () => json({ detail: "File not found: /media/talk.mp4" }, 400, "Bad Request"),
      "Silence detection failed: HTTP 400 Bad Request - File not found: /media/talk.mp4",
    ],
    [
      "an unreachable service",
      () => Promise.reject(new TypeError("Load failed")),
      "Silence detection failed: Load failed",
    ],
    [
      "an answer that is not JSON",
      () => new Response("<html>", { status: 200 }),
      "Silence detection failed: the service's answer is not JSON",
    ],
  ])("alerts %s and keeps the status line", async (_case, answer, message) => {
    let calls = 0;
    const { panel, detectNow } = setup(() => (calls++ === 0 ? json({ ranges: [pause(1, 2)] }) : answer()));
    vi.spyOn(console, "error").mockImplementation(() => {});
    await detectNow();
    await detectNow();
    expect(within(screen.getByRole("dialog")).getByText(message)).toBeInTheDocument();
    expect(status()).toBe("Detected 1 pause.");
    expect(panel.queryByRole("button", { name: "Apply As New Group" })).not.toBeInTheDocument();
  });
});

describe("applying pauses as a group", () => {
  it.each([
    ["shrinks each pause by the default buffers", null, null, [[10.08, 10.88]]],
    [
      "widens it with negative buffers",
      "-100",
      "-100",
      [
        [9.9, 11.1],
        [19.9, 20.25],
      ],
    ],
    [
      "treats blank buffers as 0",
      "",
      "",
      [
        [10, 11],
        [20, 20.15],
      ],
    ],
  ])("%s, in one undo step", async (_case, before, after, spans) => {
    const { editor, type, press, detectNow } = setup(() =>
      json({ ranges: [pause(10, 11), pause(20, 20.15)] }),
    );
    if (before !== null) type("Buffer before (ms, +shrink / -expand)", before);
    if (after !== null) type("Buffer after (ms, +shrink / -expand)", after);
    await detectNow();
    act(() => editor().addCutRange(1, 2));
    press("Apply As New Group");
    expect(cutSpans(editor().cutRanges.slice(1))).toEqual(spans);
    expect(status()).toBe(
      `Applied ${spans.length} ${spans.length === 1 ? "cut" : "cuts"} as Pass 1. Undo will revert this pass in one step.`,
    );
    act(() => editor().undo());
    expect(editor().silenceTrimGroups).toEqual([]);
    expect(cutSpans(editor().cutRanges)).toEqual([[1, 2]]);
  });

  it("offers the same pass only once, until its pauses, its settings or its group change", async () => {
    const { editor, panel, type, press, detectNow } = setup(() => json({ ranges: [pause(10, 11)] }));
    const apply = () => panel.getByRole("button", { name: "Apply As New Group" });
    await detectNow();
    press("Apply As New Group");
    expect(apply()).toBeDisabled();
    press("Apply As New Group");
    expect(editor().cutRanges).toHaveLength(1);
    type("Buffer before (ms, +shrink / -expand)", "80");
    expect(apply()).toBeDisabled();
    type("Buffer before (ms, +shrink / -expand)", "40");
    expect(apply()).toBeEnabled();
    type("Buffer before (ms, +shrink / -expand)", "80");
    expect(apply()).toBeDisabled();
    await detectNow();
    expect(apply()).toBeEnabled();
    press("Apply As New Group");
    act(() => editor().undo());
    expect(apply()).toBeEnabled();
    expect(panel.queryByText(/trimgrp/)).not.toBeInTheDocument();
  });

  it("re-applies the group being edited in place, leaving other cuts alone, in one undo step", async () => {
    const { editor, panel, type, press, detectNow, clock } = setup(() => json({ ranges: [pause(10, 11)] }));
    await detectNow();
    press("Apply As New Group");
    act(() => editor().addCutRange(1, 2));
    expect(panel.getByText("1 cut · 1 pause")).toBeInTheDocument();
    clock.time = new Date("2024-05-01T11:00:00.000Z");
    type("Buffer before (ms, +shrink / -expand)", "0");
    press("Reapply Group");
    expect(status()).toBe("Reapplied Pass 1 with 1 cut.");
    expect(cutSpans(editor().cutRanges)).toEqual([
      [1, 2],
      [10, 10.88],
    ]);
    expect(editor().silenceTrimGroups).toMatchObject([
      { id: "trimgrp_1", createdAt: "2024-05-01T10:00:00.000Z", updatedAt: "2024-05-01T11:00:00.000Z" },
    ]);
    act(() => editor().undo());
    expect(cutSpans(editor().cutRanges)).toEqual([
      [10.08, 10.88],
      [1, 2],
    ]);
  });

  it("loads a group's pauses and settings for editing", async () => {
    const { editor, panel, detectNow, press } = setup(() => json({ ranges: [] }));
    act(() => {
      editor().applySilenceTrimGroup({
        sourceRanges: [pause(3, 4), pause(6, 7)],
        settings: { minSilenceMs: 700, silenceDb: -50, preBufferMs: 30, postBufferMs: -20 },
      });
      editor().removeCutRange(editor().cutRanges[0].id);
    });
    expect(panel.getByText("1 cut · 2 pauses")).toBeInTheDocument();
    await detectNow();
    expect(panel.queryByRole("button", { name: "Reapply Group" })).not.toBeInTheDocument();
    press("Edit Pass 1");
    expect(status()).toBe("Loaded Pass 1 for editing. Adjust settings and reapply.");
    expect(panel.getByLabelText("Minimum pause length (ms)")).toHaveValue(700);
    expect(panel.getByLabelText("Buffer after (ms, +shrink / -expand)")).toHaveValue(-20);
    expect(panel.getByRole("heading", { name: "Detected 2 pauses" })).toBeInTheDocument();
    expect(panel.getByRole("button", { name: "Edit Pass 1" }).closest("li")).toHaveAttribute(
      "aria-current",
      "true",
    );
    press("Reapply Group");
    expect(editor().cutRanges).toHaveLength(2);
  });

  it("removes a group with its cuts at once, keeping the detected pauses", async () => {
    const { editor, panel, press, detectNow } = setup(() => json({ ranges: [pause(10, 11)] }));
    await detectNow();
    press("Apply As New Group");
    press("Delete Pass 1");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(editor().cutRanges).toEqual([]);
    expect(editor().silenceTrimGroups).toEqual([]);
    expect(status()).toBe("Removed all cuts of Pass 1.");
    expect(panel.queryByRole("button", { name: "Reapply Group" })).not.toBeInTheDocument();
    expect(panel.getByRole("button", { name: "Apply As New Group" })).toBeInTheDocument();
  });
});
