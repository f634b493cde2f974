// How requests reach the processing service: it answers only requests that carry this launch's
// secret, which the host hands the page (`HostBridge.getServiceSecret`) and the store keeps in
// `serviceSecret`. Fetches send it as a header; media URLs, whose requests the web view makes
// without our headers (<video src>, <img src>), carry it as the query parameter `secret`.
// The secret goes to the service's own address only, never to any other origin.

export const SERVICE_SECRET_HEADER = "X-Quillora-Secret";
export const SERVICE_SECRET_QUERY = "secret";

/** Where the service is and the secret it wants: the store's `backendUrl` and `serviceSecret`. */
export interface ServiceLocation {
  backendUrl: string;
  serviceSecret: string;
}

function urlText(input: RequestInfo | URL): string {
  if (typeof input === "string") return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

/** True for the service's base URL and anything below it, not for a host that merely starts alike. */
export function isServiceUrl(url: string, backendUrl: string): boolean {
  if (backendUrl === "" || !url.startsWith(backendUrl)) return false;
  const rest = url.slice(backendUrl.length);
  return rest === "" || rest.startsWith("/") || rest.startsWith("?");
}

/**
 * A `fetch` that adds the secret header to every request for the service, read from `access()`
 * at the time of the request. Other requests, and every request while no secret is known, pass
 * through untouched.
 */
export function withServiceSecret(fetchImpl: typeof fetch, access: () => ServiceLocation): typeof fetch {
  return (input, init) => {
    const { backendUrl, serviceSecret } = access();
    if (serviceSecret === "" || !isServiceUrl(urlText(input), backendUrl)) return fetchImpl(input, init);
    const headers = new Headers(init?.headers ?? (input instanceof Request ? input.headers : undefined));
    headers.set(SERVICE_SECRET_HEADER, serviceSecret);
    return fetchImpl(input, { ...init, headers });
  };
}

/**
 * The URL of a service resource for an element's `src`: `{backendUrl}{endpoint}?{query}` with
 * every value percent-encoded, and the secret last when one is known.
 */
export function serviceMediaUrl(
  access: ServiceLocation,
  endpoint: string,
  query: Readonly<Record<string, string>>,
): string {
  const parts = Object.entries(query).map(([name, value]) => `${name}=${encodeURIComponent(value)}`);
  if (access.serviceSecret !== "") {
    parts.push(`${SERVICE_SECRET_QUERY}=${encodeURIComponent(access.serviceSecret)}`);
  }
  return parts.length === 0
    ? `${access.backendUrl}${endpoint}`
    : `${access.backendUrl}${endpoint}?${parts.join("&")}`;
}
