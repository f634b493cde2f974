import { defineConfig } from "vitest/config";

// The host embeds every file of dist/ and serves it from quillora://app/, so asset
// paths are relative and nothing is inlined as a data: URL (the window's content
// security policy allows fonts only from the app itself). The document worker is built
// as its own module file in assets/, which the policy's 'self' admits as a worker.
export default defineConfig({
  base: "./",
  esbuild: { jsx: "automatic" },
  worker: { format: "es" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: "es2022",
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // Whole-window tests render the shell; on a loaded two-core machine the first one in a
    // file can take several seconds to mount, which is not a failure.
    testTimeout: 20000,
  },
});
