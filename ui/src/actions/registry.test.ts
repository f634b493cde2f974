import { describe, expect, it, vi } from "vitest";
import { actionContextOf } from "../shell/shellServices";
import { createShellFixture } from "../shell/testing/shellFixture";
import type { Action } from "./action";
import { buttonTextOf } from "./action";
import { createActionRegistry } from "./registry";

function setup(table: Action[] = []) {
  const { services } = createShellFixture();
  const context = actionContextOf(services);
  const registry = createActionRegistry(() => context, table);
  return { services, context, registry };
}

const action = (id: string, fields: Partial<Action> = {}): Action =>
  ({ id, label: id, tooltip: id, perform: vi.fn(), ...fields }) as Action;

describe("the action registry", () => {
  it("runs an enabled action against the services and refuses a disabled or unknown one", () => {
    const open = action("open", { enabled: ({ editor }) => editor.videoPath !== null });
    const { services, context, registry } = setup([open]);
    expect(registry.run("open")).toBe(false);
    expect(registry.run("missing")).toBe(false);
    expect(open.perform).not.toHaveBeenCalled();
    services.editor.getState().loadVideo("/media/talk.mp4");
    expect(registry.isEnabled("open")).toBe(true);
    expect(registry.run("open")).toBe(true);
    expect(open.perform).toHaveBeenCalledWith(context);
  });

  it("lists the table first, then registered actions, which can be removed again", () => {
    const { registry } = setup([action("a"), action("b")]);
    const listener = vi.fn();
    registry.subscribe(listener);
    const remove = registry.register(action("panel"));
    expect(registry.list().map(({ id }) => id)).toEqual(["a", "b", "panel"]);
    expect(() => registry.register(action("a"))).toThrow('Two actions have the id "a"');
    remove();
    expect(registry.get("panel")).toBeUndefined();
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it("reports the failure of an action's promise to the window's error report", async () => {
    const failure = new Error("disk full");
    const { context, registry } = setup([action("save", { perform: () => Promise.reject(failure) })]);
    const reportError = vi.spyOn(context, "reportError").mockImplementation(() => {});
    registry.run("save");
    await vi.waitFor(() => expect(reportError).toHaveBeenCalledWith(failure));
  });

  it("tells subscribers about changes of either store", () => {
    const { services, registry } = setup();
    const listener = vi.fn();
    const stop = registry.subscribe(listener);
    services.editor.getState().setCurrentTime(2);
    services.shell.getState().togglePanel("zones");
    stop();
    services.shell.getState().togglePanel("zones");
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe("button text", () => {
  it("is the button label when given, shown with the state's values, else the label", () => {
    const { registry } = setup();
    const state = registry.state();
    expect(buttonTextOf(action("find", { label: "Find in Transcript", buttonLabel: "Find" }), state)).toBe(
      "Find",
    );
    expect(
      buttonTextOf(action("gain", { buttonLabel: ({ shell }) => `Gain ${shell.newGainDb}` }), state),
    ).toBe("Gain 3");
    expect(buttonTextOf(action("Cut"), state)).toBe("Cut");
  });
});
