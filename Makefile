# Quillora: `make run` opens the editor, `make test` runs every test suite, `make bench` the benchmarks.
# Each target installs what is missing first (scripts/setup is idempotent and quick when all is there).
SHELL := /bin/bash
BUILD_DIR := host/build

.PHONY: run test bench setup ui host build service format

setup:
	@scripts/setup

ui: setup
	@cd ui && npm run --silent build

host: ui
	@cmake -S host -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(BUILD_DIR) -j2

build: host

run: build
	@scripts/launch

service: setup
	@scripts/launch --service-only

test: build
	@scripts/test-all

bench: build
	@bench/run

format:
	@clang-format -i $$(git ls-files 'host/*.cpp' 'host/*.hpp' 'bench/*.cpp')
	@cd ui && npm run --silent format
