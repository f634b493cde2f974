// A stand-in for a canvas 2-D context that records what is drawn, for tests (jsdom has
// no canvas). Method calls are kept with their arguments and the style in force.

export interface DrawCall {
  method: string;
  args: unknown[];
  fillStyle: unknown;
  strokeStyle: unknown;
  font: unknown;
}

export interface RecordingContext {
  ctx: CanvasRenderingContext2D;
  calls: DrawCall[];
  /** The calls of one method, e.g. every fillText. */
  of(method: string): DrawCall[];
}

export function recordingContext(): RecordingContext {
  const calls: DrawCall[] = [];
  const styles: Record<string | symbol, unknown> = {};
  const ctx = new Proxy(styles, {
    get(target, name) {
      if (name in target) return target[name];
      return (...args: unknown[]) => {
        calls.push({
          method: String(name),
          args,
          fillStyle: target.fillStyle,
          strokeStyle: target.strokeStyle,
          font: target.font,
        });
      };
    },
    set(target, name, value) {
      target[name] = value;
      return true;
    },
  }) as unknown as CanvasRenderingContext2D;
  return { ctx, calls, of: (method) => calls.filter((call) => call.method === method) };
}
