import { describe, expect, it, vi } from "vitest";
import { createFakeHostBridge } from "../shell/testing/fakeHostBridge";
import { createPathGrants, grantingDialogs, mediaPathsOf } from "./servicePaths";

function recordingGrants() {
  const posted: unknown[] = [];
  const fetchImpl = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
    posted.push({ url: String(url), body: JSON.parse(String(init?.body)) });
    return new Response("{}", { status: 200 });
  });
  return { posted, grants: createPathGrants(fetchImpl as typeof fetch, () => "http://127.0.0.1:8000") };
}

describe("telling the service which paths the user chose", () => {
  it("grants each dialog's answer before handing it on, open or save, and nothing for a cancel", async () => {
    const fake = createFakeHostBridge();
    const { posted, grants } = recordingGrants();
    const bridge = grantingDialogs(fake, grants);
    fake.dialogAnswers.push("/media/talk.mp4", "/out/talk_edited.mp4", null);
    expect(await bridge.openFile()).toBe("/media/talk.mp4");
    expect(await bridge.saveFile({ defaultPath: "/out/x.mp4" })).toBe("/out/talk_edited.mp4");
    expect(await bridge.saveFile()).toBeNull();
    expect(posted).toEqual([
      { url: "http://127.0.0.1:8000/paths/grant", body: { path: "/media/talk.mp4", use: "open" } },
      { url: "http://127.0.0.1:8000/paths/grant", body: { path: "/out/talk_edited.mp4", use: "save" } },
    ]);
  });

  it("finds a document's media and lets a dialog's answer through when the service is away", async () => {
    expect(
      mediaPathsOf({
        videoPath: "/m/talk.mp4",
        exportedAudioPath: null,
        additionalClips: [{ path: "/m/outro.mp4" }, { nope: 1 }],
        backgroundMusic: { path: "/m/song.mp3" },
      }),
    ).toEqual(["/m/talk.mp4", "/m/outro.mp4", "/m/song.mp3"]);
    expect(mediaPathsOf("not a document")).toEqual([]);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const away = createPathGrants(
      (async () => Promise.reject(new TypeError("Load failed"))) as typeof fetch,
      () => "",
    );
    const fake = createFakeHostBridge();
    fake.dialogAnswers.push("/media/talk.mp4");
    expect(await grantingDialogs(fake, away).openFile()).toBe("/media/talk.mp4");
  });
});
