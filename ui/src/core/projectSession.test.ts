import { describe, expect, it, vi } from "vitest";
import { createFakeHostBridge } from "../shell/testing/fakeHostBridge";
import { documentFilesThrough } from "./documentFiles/inThread";
import { storeWithMedia } from "../test/editorFixture";
import { createProjectSession } from "./projectSession";
import { createMemorySettings } from "./store/settingsStore";
import { createEditorStore } from "./editorStore";

function setup() {
  const editor = storeWithMedia();
  const bridge = createFakeHostBridge();
  const messages: string[] = [];
  const session = createProjectSession({
    editor,
    bridge,
    files: documentFilesThrough(bridge),
    showMessage: (text) => messages.push(text),
    settings: createMemorySettings(),
  });
  return { editor, bridge, messages, session };
}

describe("saving a project", () => {
  it.each([
    ["/x/talk", "/x/talk.qprj", "talk"],
    ["/x/talk.qprj", "/x/talk.qprj", "talk"],
    ["/x/talk.QPRJ", "/x/talk.QPRJ.qprj", "talk.QPRJ"],
  ])("Save As to %s writes %s named %s", async (chosen, written, name) => {
    const { editor, bridge, session } = setup();
    bridge.dialogAnswers.push(chosen);
    expect(await session.save()).toBe(true);
    const file = JSON.parse(bridge.files.get(written) ?? "null");
    expect(file).toMatchObject({ version: 1, videoPath: "/media/talk.mp4" });
    expect(bridge.files.get(written)).toContain('\n  "version": 1');
    expect(editor.getState().projectFilePath).toBe(written);
    expect(session.state.getState().projectName).toBe(name);
    expect(await session.hasUnsavedChanges()).toBe(false);
  });

  it("writes to the project's own path without asking once it has one", async () => {
    const { editor, bridge, session } = setup();
    editor.getState().setProjectFilePath("/x/a.qprj");
    expect(await session.save()).toBe(true);
    expect(bridge.saveProject).not.toHaveBeenCalled();
    expect(bridge.files.has("/x/a.qprj")).toBe(true);
  });

  it("reports a failed write and keeps the path, name and baseline", async () => {
    const { editor, bridge, messages, session } = setup();
    bridge.files.set("/x/talk.qprj", "the previous project");
    bridge.writeError = new Error("Failed to write file: disk full");
    bridge.dialogAnswers.push("/x/talk");
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(await session.save()).toBe(false);
    expect(consoleError).toHaveBeenCalledWith("Failed to save project:", bridge.writeError);
    expect(messages).toEqual(["Failed to save project: Failed to write file: disk full"]);
    expect(editor.getState().projectFilePath).toBeNull();
    expect(session.state.getState()).toMatchObject({ projectName: null, savedBaseline: null });
    expect(bridge.files.get("/x/talk.qprj")).toBe("the previous project");
    consoleError.mockRestore();
  });

  it("treats a cancelled Save As as a failure without a message", async () => {
    const { bridge, messages, session } = setup();
    expect(await session.saveAs()).toBe(false);
    expect(bridge.writeFile).not.toHaveBeenCalled();
    expect(messages).toEqual([]);
  });
});

describe("the saved baseline", () => {
  it("does not count markers, clips, music or zoom as unsaved changes, but zones", async () => {
    const { editor, bridge, session } = setup();
    bridge.dialogAnswers.push("/x/talk");
    await session.save();
    const state = editor.getState();
    state.addTimelineMarker(2);
    state.addAdditionalClip("/media/outro.mp4");
    state.setZoomConfig({ enabled: true });
    state.setBackgroundMusic({
      path: "/m.mp3",
      volumeDb: -10,
      duckingEnabled: true,
      duckingDb: 6,
      duckingAttackMs: 10,
      duckingReleaseMs: 200,
    });
    expect(await session.hasUnsavedChanges()).toBe(false);
    state.addMuteRange(1, 2);
    expect(await session.hasUnsavedChanges()).toBe(true);
  });

  it("compares what the document says, not how it was reached", async () => {
    const { editor, bridge, session } = setup();
    bridge.dialogAnswers.push("/x/talk");
    await session.save();
    editor.getState().updateWordText(1, "Bee");
    expect(await session.hasUnsavedChanges()).toBe(true);
    editor.getState().undo();
    expect(await session.hasUnsavedChanges()).toBe(false);
    // A cut made and removed again: a new, equally empty list.
    const saved = editor.getState().cutRanges;
    editor.getState().addCutRange(1, 2);
    editor.getState().removeCutRange(editor.getState().cutRanges[0].id);
    expect(editor.getState().cutRanges).not.toBe(saved);
    expect(await session.hasUnsavedChanges()).toBe(false);
  });

  it("counts a document without a baseline as unsaved, and no media as nothing to save", async () => {
    const { session } = setup();
    expect(await session.hasUnsavedChanges()).toBe(true);
    const empty = createEditorStore({ settings: createMemorySettings() });
    const bridge = createFakeHostBridge();
    const emptySession = createProjectSession({
      editor: empty,
      bridge,
      files: documentFilesThrough(bridge),
      showMessage: () => {},
    });
    expect(await emptySession.hasUnsavedChanges()).toBe(false);
  });
});

describe("loading a project", () => {
  it("round-trips the document and counts it as saved", async () => {
    const { editor, bridge, session } = setup();
    editor.getState().addCutRange(1, 2);
    editor.getState().addTimelineMarker(3, "Intro");
    bridge.dialogAnswers.push("/x/one");
    await session.save();
    const saved = editor.getState();

    const other = setup();
    other.bridge.files = bridge.files;
    other.bridge.dialogAnswers.push("/x/one.qprj");
    other.session.forgetProject();
    other.editor.getState().reset();
    await other.session.loadProjectFromDialog();
    await vi.waitFor(() => expect(other.editor.getState().videoPath).toBe("/media/talk.mp4"));
    const loaded = other.editor.getState();
    expect(loaded.words).toEqual(saved.words);
    expect(loaded.segments).toEqual(saved.segments);
    expect(loaded.cutRanges).toEqual(saved.cutRanges);
    expect(loaded.timelineMarkers).toEqual(saved.timelineMarkers);
    expect(loaded.projectFilePath).toBe("/x/one.qprj");
    expect(other.session.state.getState().projectName).toBe("one");
    expect(await other.session.hasUnsavedChanges()).toBe(false);
  });

  it("tells how many invalid zones were dropped, and the result counts as unsaved", async () => {
    const { editor, bridge, messages, session } = setup();
    session.forgetProject();
    editor.getState().reset();
    bridge.files.set(
      "/x/bad.qprj",
      JSON.stringify({
        videoPath: "/media/talk.mp4",
        cutRanges: [
          { id: "cut_1", start: 5.0, end: 5.005 },
          { id: "cut_2", start: -1, end: 2 },
          { id: "cut_3", start: 1, end: 2 },
        ],
        deletedRanges: [{ id: "old_1", start: 3, end: 4 }],
      }),
    );
    bridge.dialogAnswers.push("/x/bad.qprj");
    await session.loadProjectFromDialog();
    await vi.waitFor(() =>
      expect(messages).toEqual(["2 invalid zones were removed from the loaded project."]),
    );
    expect(editor.getState().cutRanges.map((cut) => cut.id)).toEqual(["cut_3", "old_1"]);
    expect(await session.hasUnsavedChanges()).toBe(true);
  });

  it("takes back the loaded document with its path in one undo step, so Save rewrites the earlier file", async () => {
    const { editor, bridge, session } = setup();
    bridge.dialogAnswers.push("/x/first");
    await session.save();
    const firstFile = bridge.files.get("/x/first.qprj");
    const words = [{ word: "Other", start: 0, end: 0.5, confidence: 0.9 }];
    const secondFile = JSON.stringify({
      videoPath: "/media/other.mp4",
      words,
      segments: [{ id: 0, start: 0, end: 0.5, text: "Other", words }],
    });
    bridge.files.set("/x/second.qprj", secondFile);
    bridge.dialogAnswers.push("/x/second.qprj");
    await session.loadProjectFromDialog();
    await vi.waitFor(() => expect(editor.getState().videoPath).toBe("/media/other.mp4"));
    expect(editor.getState().projectFilePath).toBe("/x/second.qprj");

    editor.getState().undo();
    expect(editor.getState()).toMatchObject({
      videoPath: "/media/talk.mp4",
      projectFilePath: "/x/first.qprj",
    });
    editor.getState().redo();
    expect(editor.getState()).toMatchObject({
      videoPath: "/media/other.mp4",
      projectFilePath: "/x/second.qprj",
    });
    editor.getState().undo();
    // The duration is the player's, not the document's: undo leaves it as the load set it.
    editor.getState().setDuration(10);
    editor.getState().addCutRange(1, 2);
    expect(await session.save()).toBe(true);
    expect(bridge.files.get("/x/second.qprj")).toBe(secondFile);
    expect(JSON.parse(bridge.files.get("/x/first.qprj") ?? "null")).toMatchObject({
      videoPath: "/media/talk.mp4",
      cutRanges: [{ start: 1, end: 2 }],
    });
    expect(bridge.files.get("/x/first.qprj")).not.toBe(firstFile);
  });

  it.each([
    ["comes, the guard runs the action", "resolve", false],
    ["fails, the guard asks first", "reject", true],
  ] as const)(
    "answers whether anything is unsaved once the loaded file's fingerprint %s",
    async (_name, outcome, asks) => {
      const saved = setup();
      saved.bridge.dialogAnswers.push("/x/one");
      await saved.session.save();
      const editor = storeWithMedia();
      const bridge = createFakeHostBridge();
      bridge.files = saved.bridge.files;
      const files = documentFilesThrough(bridge);
      // The worker's fingerprint of the read file is held back until the test lets it go.
      let release = () => {};
      const readProject = files.readProject;
      files.readProject = async (path) => {
        const read = await readProject(path);
        const fingerprint = read.unsavedWork;
        read.unsavedWork = new Promise((resolve, reject) => {
          release = () => (outcome === "resolve" ? fingerprint.then(resolve) : reject(new Error("stopped")));
        });
        return read;
      };
      const session = createProjectSession({ editor, bridge, files, showMessage: () => {} });
      const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
      bridge.dialogAnswers.push("/x/one.qprj");
      // The document before has no file: the guard asks, and the load goes on without saving.
      void session.loadProjectFromDialog();
      session.guardDontSave();
      await vi.waitFor(() => expect(editor.getState().projectFilePath).toBe("/x/one.qprj"));

      const action = vi.fn();
      session.guard(action);
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(action).not.toHaveBeenCalled();
      expect(session.state.getState().guardOpen).toBe(false);
      release();
      await vi.waitFor(() =>
        expect(action.mock.calls.length + Number(session.state.getState().guardOpen)).toBe(1),
      );
      expect(session.state.getState().guardOpen).toBe(asks);
      expect(await session.hasUnsavedChanges()).toBe(asks);
      consoleError.mockRestore();
    },
  );

  it("reports a file that is not JSON and leaves the document and path alone", async () => {
    const { editor, bridge, messages, session } = setup();
    editor.getState().setProjectFilePath("/x/current.qprj");
    bridge.dialogAnswers.push("/x/broken.qprj");
    bridge.files.set("/x/broken.qprj", "{ not json");
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    // The current document has no baseline, so the guard asks first.
    session.loadProjectFromDialog();
    session.guardDontSave();
    await vi.waitFor(() => expect(messages[0]).toMatch(/^Failed to load project: /));
    expect(editor.getState().projectFilePath).toBe("/x/current.qprj");
    expect(editor.getState().words).toHaveLength(3);
    consoleError.mockRestore();
  });
});

describe("the keyboard save", () => {
  it("and Save As start in the folder a project was last saved in", async () => {
    const { editor, bridge, session } = setup();
    bridge.dialogAnswers.push("/work/projects/talk.qprj");
    await session.keyboardSave();
    editor.getState().setProjectFilePath(null);
    bridge.dialogAnswers.push(null);
    await session.keyboardSave();
    expect(bridge.saveFile.mock.calls[1][0]).toMatchObject({ defaultPath: "/work/projects/talk.qprj" });
    bridge.dialogAnswers.push(null);
    await session.saveAs();
    expect(bridge.saveProject).toHaveBeenCalledWith("/work/projects");
  });

  it("proposes the media path with .qprj, then marks the document saved and names it", async () => {
    const { editor, bridge, session } = setup();
    bridge.dialogAnswers.push("/media/talk.qprj");
    await session.keyboardSave();
    expect(bridge.saveFile).toHaveBeenCalledWith({
      defaultPath: "/media/talk.qprj",
      filters: [{ name: "Quillora Project", extensions: ["qprj"] }],
    });
    expect(editor.getState().projectFilePath).toBe("/media/talk.qprj");
    expect(session.state.getState().projectName).toBe("talk");
    expect(await session.hasUnsavedChanges()).toBe(false);
  });

  it("does nothing without words, and says so when the write fails, as Save does", async () => {
    const { editor, bridge, messages, session } = setup();
    bridge.writeError = new Error("Failed to write file: Read-only file system");
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    editor.getState().setProjectFilePath("/x/a.qprj");
    await session.keyboardSave();
    expect(consoleError).toHaveBeenCalledWith("Failed to save project:", bridge.writeError);
    expect(messages).toEqual(["Failed to save project: Failed to write file: Read-only file system"]);
    editor.getState().setTranscription({ words: [], segments: [], language: "" });
    await session.keyboardSave();
    expect(bridge.writeFile).toHaveBeenCalledTimes(1);
    consoleError.mockRestore();
  });
});

describe("the unsaved-changes guard", () => {
  it("runs the action at once when nothing is unsaved", async () => {
    const { bridge, session } = setup();
    bridge.dialogAnswers.push("/x/talk");
    await session.save();
    const action = vi.fn();
    session.guard(action);
    expect(action).toHaveBeenCalledTimes(1);
    expect(session.state.getState().guardOpen).toBe(false);
  });

  it("Cancel forgets the action; Don't Save runs it", () => {
    const { session } = setup();
    const cancelled = vi.fn();
    session.guard(cancelled);
    expect(session.state.getState().guardOpen).toBe(true);
    session.guardCancel();
    expect(session.state.getState().guardOpen).toBe(false);
    expect(cancelled).not.toHaveBeenCalled();

    const confirmed = vi.fn();
    session.guard(confirmed);
    session.guardDontSave();
    expect(confirmed).toHaveBeenCalledTimes(1);
    expect(session.state.getState().guardOpen).toBe(false);
  });

  it("Save runs the action after a successful save, and stays open when Save As is cancelled", async () => {
    const { bridge, session } = setup();
    const action = vi.fn();
    session.guard(action);
    await session.guardSave();
    expect(session.state.getState().guardOpen).toBe(true);
    expect(action).not.toHaveBeenCalled();

    bridge.dialogAnswers.push("/x/talk");
    await session.guardSave();
    expect(bridge.files.has("/x/talk.qprj")).toBe(true);
    expect(session.state.getState().guardOpen).toBe(false);
    expect(action).toHaveBeenCalledTimes(1);
  });
});

describe("undo and the project file", () => {
  it("takes back the last edit, not the save, at the first undo after the first save", async () => {
    const { editor, bridge, session } = setup();
    editor.getState().addCutRange(1, 2);
    bridge.dialogAnswers.push("/x/talk");
    await session.save();
    editor.getState().undo();
    expect(editor.getState().cutRanges).toEqual([]);
    expect(editor.getState().projectFilePath).toBe("/x/talk.qprj");
    expect(session.state.getState().projectName).toBe("talk");
    expect(await session.hasUnsavedChanges()).toBe(true);
    editor.getState().redo();
    expect(await session.hasUnsavedChanges()).toBe(false);
  });

  const otherWords = [{ word: "Other", start: 0, end: 0.5, confidence: 0.9 }];
  it.each([
    [
      "Load Project",
      async ({ bridge, session }: ReturnType<typeof setup>) => {
        bridge.files.set(
          "/x/second.qprj",
          JSON.stringify({ videoPath: "/media/other.mp4", words: otherWords }),
        );
        bridge.dialogAnswers.push("/x/second.qprj");
        await session.loadProjectFromDialog();
      },
      { projectName: "second", unsaved: false },
    ],
    [
      "Open File",
      async ({ editor, session }: ReturnType<typeof setup>) => {
        session.forgetProject();
        editor.getState().loadVideo("/media/other.mp4");
      },
      { projectName: null, unsaved: true },
    ],
  ])(
    "keeps the name and the saved baseline with the path undo restores across %s",
    async (_case, replace, after) => {
      const harness = setup();
      const { editor, bridge, session } = harness;
      bridge.dialogAnswers.push("/x/first");
      await session.save();
      await replace(harness);
      await vi.waitFor(() => expect(editor.getState().videoPath).toBe("/media/other.mp4"));
      const headerAndState = async () => ({
        projectName: session.state.getState().projectName,
        unsaved: await session.hasUnsavedChanges(),
      });
      expect(await headerAndState()).toEqual(after);

      editor.getState().undo();
      expect(editor.getState().projectFilePath).toBe("/x/first.qprj");
      expect(await headerAndState()).toEqual({ projectName: "first", unsaved: false });
      editor.getState().redo();
      expect(await headerAndState()).toEqual(after);
    },
  );

  it("names only the document saved: the one before Open File keeps its own file", async () => {
    const { editor, bridge, session } = setup();
    bridge.dialogAnswers.push("/x/first", "/x/second");
    await session.save();
    session.forgetProject();
    editor.getState().loadVideo("/media/other.mp4");
    await session.save();
    editor.getState().undo();
    expect(editor.getState()).toMatchObject({
      videoPath: "/media/talk.mp4",
      projectFilePath: "/x/first.qprj",
    });
    editor.getState().redo();
    expect(editor.getState()).toMatchObject({
      videoPath: "/media/other.mp4",
      projectFilePath: "/x/second.qprj",
    });
    expect(session.state.getState().projectName).toBe("second");
  });
});
