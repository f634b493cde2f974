import { describe, expect, it, vi } from "vitest";
import { makeWords } from "../../test/words";
import { replacedWordsText, requestSegmentWords } from "./retranscribe";

const request = { backendUrl: "http://127.0.0.1:8000", filePath: "/media/talk.mp4", start: 1.2, end: 2.4 };

const respond = (body: string, init: ResponseInit = {}) => vi.fn(async () => new Response(body, init));

describe("the note after a re-transcription", () => {
  const words = (...texts: string[]) =>
    makeWords(...texts.map((text, i) => [text, i, i + 1] as [string, number, number]));
  it.each([
    ["Replaced “the quick” with “a quick”", words("the", "quick"), words("a", "quick")],
    ["Replaced “the” with no words", words("the"), words(" ")],
    ["Re-transcribed “same”: the words stayed the same", words("same"), words("same")],
    [`Replaced “${"x".repeat(59)}…” with “y”`, words("x".repeat(70)), words("y")],
  ])("reads %j", (text, before, after) => {
    expect(replacedWordsText(before, after)).toBe(text);
  });
});

describe("segment re-transcription request", () => {
  it("posts the media path and span as JSON and answers the words", async () => {
    const words = [{ word: "hello", start: 1.2, end: 1.6, confidence: 0.9 }];
    const fetchImpl = respond(JSON.stringify({ words }), { status: 200 });
    await expect(requestSegmentWords(request, fetchImpl)).resolves.toEqual(words);
    expect(fetchImpl).toHaveBeenCalledWith("http://127.0.0.1:8000/transcribe/segment", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ file_path: "/media/talk.mp4", start: 1.2, end: 2.4 }),
    });
  });

  it("names the transcript's language and the model it came from when they are known", async () => {
    const fetchImpl = respond(JSON.stringify({ words: [] }), { status: 200 });
    await requestSegmentWords({ ...request, language: "fr", model: "pocketsphinx" }, fetchImpl);
    expect(fetchImpl).toHaveBeenCalledWith(
      "http://127.0.0.1:8000/transcribe/segment",
      expect.objectContaining({
        body: JSON.stringify({
          file_path: "/media/talk.mp4",
          start: 1.2,
          end: 2.4,
          language: "fr",
          model: "pocketsphinx",
        }),
      }),
    );
  });

  it.each([
    [
      "the detail of a JSON error",
      '{"detail":"No such file"}',
      { status: 404, statusText: "Not Found" },
      "Re-transcribe failed: No such file",
    ],
    [
      "the status text of a plain error",
      "oops",
      { status: 500, statusText: "Internal Server Error" },
      "Re-transcribe failed: Internal Server Error",
    ],
    [
      "the status text of a JSON error without detail",
      '{"error":"x"}',
      { status: 502, statusText: "Bad Gateway" },
      "Re-transcribe failed: Bad Gateway",
    ],
    ["the status number without a status text", "", { status: 503 }, "Re-transcribe failed: HTTP 503"],
    [
      "an answer without a word list",
      '{"text":"hi"}',
      { status: 200 },
      "Re-transcribe failed: the answer holds no word list",
    ],
    [
      "an answer with a malformed word",
      '{"words":[{"word":"hi","start":"x","end":1}]}',
      { status: 200 },
      "Re-transcribe failed: the answer holds a malformed word",
    ],
  ])("fails with %s", async (_case, body, init, message) => {
    await expect(requestSegmentWords(request, respond(body, init))).rejects.toThrow(message);
  });
});
