// The text of a processing-service failure, as every caller of the service shows it.

/** The service's error text: the JSON body's `detail` when there is one, else the status text. */
export async function serviceFailureMessage(response: Response): Promise<string> {
  let message = response.statusText || `HTTP ${response.status}`;
  try {
    const body: unknown = JSON.parse(await response.text());
    if (typeof body === "object" && body !== null && "detail" in body) {
      const detail = (body as { detail: unknown }).detail;
      message = typeof detail === "string" ? detail : JSON.stringify(detail);
    }
  } catch {
    // Not JSON: the status text stands.
  }
  return message;
}
