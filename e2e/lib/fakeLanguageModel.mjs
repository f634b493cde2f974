// A stand-in for a local Ollama on 127.0.0.1: the processing service sends it the AI
// panel's prompts and it answers with the reply the test set for that kind of prompt.
import { createServer } from "node:http";

/**
 * Starts the server. `replies.filler` and `replies.clips` are the JSON values the model
 * "writes" for a filler-word prompt and a clip prompt; `models` is its model list.
 * Returns { url, requests, close() }.
 */
export async function startFakeLanguageModel({ replies, models = ["llama3:latest"] }) {
  const requests = [];
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const parsed = body ? JSON.parse(body) : null;
      requests.push({ method: request.method, path: request.url, body: parsed });
      let answer;
      if (request.url === "/api/tags") {
        answer = { models: models.map((name) => ({ name })) };
      } else if (request.url === "/api/chat") {
        const system = parsed?.messages?.find((message) => message.role === "system")?.content ?? "";
        const reply = /filler/i.test(system) ? replies.filler : replies.clips;
        answer = { message: { role: "assistant", content: JSON.stringify(reply) } };
      } else {
        response.writeHead(404, { "Content-Type": "application/json" });
        response.end(JSON.stringify({ error: `no route ${request.url}` }));
        return;
      }
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify(answer));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}`;
  const close = () => new Promise((resolve) => server.close(resolve));
  return { url, requests, close };
}
