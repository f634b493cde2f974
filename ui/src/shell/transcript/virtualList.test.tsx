import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, expect, it } from "vitest";
import { storeWithMedia } from "../../test/editorFixture";
import { makeWords } from "../../test/words";
import { createShellFixture, renderWithServices } from "../testing/shellFixture";
import { TranscriptEditor } from "./TranscriptEditor";

// A list 600 px high whose paragraphs measure 100 px each.
const saved = {
  clientHeight: Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight"),
  offsetHeight: Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight"),
};
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 600 });
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    configurable: true,
    get() {
      return (this as HTMLElement).classList.contains("transcript-list__item") ? 100 : 0;
    },
  });
});
afterAll(() => {
  for (const [name, descriptor] of Object.entries(saved)) {
    if (descriptor) Object.defineProperty(HTMLElement.prototype, name, descriptor);
  }
});
afterEach(cleanup);

it("builds only the paragraphs within 200 px of the view, following the scroll", () => {
  const words = makeWords(
    ...Array.from({ length: 100 }, (_, i): [string, number, number] => [`w${i}`, i, i + 0.5]),
  );
  const store = storeWithMedia({ words, duration: 200 });
  store.getState().setTranscription({
    words,
    segments: words.map((word, i) => ({
      id: i,
      start: word.start,
      end: word.end,
      text: word.word,
      words: [word],
    })),
    language: "en",
  });
  renderWithServices(createShellFixture({ editor: store }).services, <TranscriptEditor />);
  const built = () => document.querySelectorAll(".transcript-segment").length;
  expect(document.getElementById("word-0")).not.toBeNull();
  expect(built()).toBe(8); // 600 px of view and 200 px below it
  expect(document.getElementById("word-8")).toBeNull();

  const list = screen.getByTestId("transcript-list");
  act(() => {
    list.scrollTop = 2000;
    fireEvent.scroll(list);
  });
  // Unmeasured paragraphs count at their estimated height, so the band is not exact here;
  // it has moved down the list and still holds only about 1000 px of paragraphs.
  const ids = [...document.querySelectorAll<HTMLElement>("[data-word-index]")].map((el) =>
    Number(el.dataset.wordIndex),
  );
  expect(ids[0]).toBeGreaterThan(10);
  expect(ids.length).toBeLessThanOrEqual(26);
  expect(ids).toEqual(Array.from({ length: ids.length }, (_, i) => ids[0] + i));
});
