// Benchmark sizes: the full size for `make bench`, a tiny one for the smoke run in `make test`.
// The smoke run (QUILLORA_BENCH_SMOKE=1) takes the same code paths and prints the same figures, so
// a benchmark that no longer runs is caught by the test suite; its figures mean nothing.
export const SMOKE = process.env.QUILLORA_BENCH_SMOKE === "1";

/** The full-size value, or the smoke one in a smoke run. */
export function size(full, smoke) {
  return SMOKE ? smoke : full;
}
