"""Support for the backend's tests and benchmarks; nothing here ships in the product."""
