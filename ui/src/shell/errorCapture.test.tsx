import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ErrorBoundary } from "./ErrorBoundary";
import { installGlobalErrorCapture } from "./errorCapture";

afterEach(cleanup);

function Broken(): never {
  throw new Error("view exploded");
}

/** Keeps the expected errors off the test output: React reports render errors to the window too. */
const swallow = (event: Event) => event.preventDefault();
function quietConsole() {
  window.addEventListener("error", swallow);
  return vi.spyOn(console, "error").mockImplementation(() => {});
}
afterEach(() => {
  window.removeEventListener("error", swallow);
  vi.restoreAllMocks();
});

describe("the error boundary", () => {
  function renderBroken() {
    const bridge = { logError: vi.fn(async () => {}) };
    const reload = vi.fn();
    const clearStoredData = vi.fn();
    render(
      <ErrorBoundary bridge={bridge} reload={reload} clearStoredData={clearStoredData}>
        <Broken />
      </ErrorBoundary>,
    );
    return { bridge, reload, clearStoredData };
  }

  it("replaces the window with the error screen and logs the error with its view stack", () => {
    const consoleError = quietConsole();
    const { bridge } = renderBroken();
    expect(screen.getByText("Something went wrong")).toBeInTheDocument();
    expect(
      screen.getByText("An unexpected error occurred. Your work may still be recoverable."),
    ).toBeInTheDocument();
    expect(screen.getByText("Error details")).toBeInTheDocument();
    expect(screen.getByText(/view exploded/, { selector: "pre" })).toBeInTheDocument();
    const [message, stack, componentStack] = bridge.logError.mock.calls[0] as unknown as string[];
    expect(message).toBe("view exploded");
    expect(stack).toContain("view exploded");
    expect(componentStack).toContain("Broken");
    expect(consoleError).toHaveBeenCalledWith("ErrorBoundary caught:", expect.any(Error), expect.any(String));
  });

  it("reloads, or empties the stored data and then reloads", () => {
    quietConsole();
    const { reload, clearStoredData } = renderBroken();
    fireEvent.click(screen.getByRole("button", { name: "Reload App" }));
    expect(reload).toHaveBeenCalledTimes(1);
    expect(clearStoredData).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Reset & Clear All Data" }));
    expect(clearStoredData).toHaveBeenCalledTimes(1);
    expect(reload).toHaveBeenCalledTimes(2);
  });
});

describe("the capture of unhandled errors", () => {
  function install() {
    const bridge = { logError: vi.fn(async () => {}) };
    const target = new EventTarget() as Window;
    const remove = installGlobalErrorCapture(target, bridge);
    return { bridge, target, remove };
  }

  it("logs an uncaught error with its message and stack, and an empty view stack", () => {
    const consoleError = quietConsole();
    const { bridge, target, remove } = install();
    const error = new Error("boom");
    target.dispatchEvent(new ErrorEvent("error", { error, message: "boom" }));
    expect(bridge.logError).toHaveBeenCalledWith("boom", error.stack, "");
    expect(consoleError).toHaveBeenCalledWith("[GlobalError]", "boom", error.stack);
    target.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    expect(bridge.logError).toHaveBeenCalledTimes(1);
    remove();
  });

  it("turns an unhandled rejection of a plain value into an error, and ignores a failing log", () => {
    const consoleError = quietConsole();
    const { bridge, target, remove } = install();
    bridge.logError.mockRejectedValue(new Error("host gone"));
    const event = Object.assign(new Event("unhandledrejection"), { reason: "plain text", promise: null });
    target.dispatchEvent(event);
    const [message, stack, componentStack] = bridge.logError.mock.calls[0] as unknown as string[];
    expect([message, componentStack]).toEqual(["plain text", ""]);
    expect(typeof stack).toBe("string");
    expect(consoleError).toHaveBeenCalledWith("[UnhandledRejection]", "plain text", expect.any(String));
    remove();
    target.dispatchEvent(event);
    expect(bridge.logError).toHaveBeenCalledTimes(1);
  });
});
