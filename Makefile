# make run   - install what is missing, build, start the suite (ROLE=calculator or ROLE=switcher for the others)
# make test  - install what is missing, build with warnings as errors (preset ci), run every test
SHELL := /bin/bash
ROLE ?= suite
BUILD := build
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_DIR ?= $(HOME)/.cache/ccache
export CCACHE_MAXSIZE ?= 5G
JOBS ?= $(shell nproc)

.PHONY: setup configure build test run bench bench-idle fuzz translations clean

setup:
	@bash scripts/setup.sh

# One configuration (the ci preset, warnings as errors) for every command, so that `make test` and
# `make run` in turn rebuild nothing: flags that differ would recompile the whole tree each time.
configure: setup
	@if [ ! -f $(BUILD)/build.ninja ] || ! grep -qx 'TOVRIKA_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake --preset ci >/dev/null; fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@bash scripts/run-tests.sh $(BUILD)

# Only what the bundles hold: the tests, benchmarks and fuzz replays wait for `make test`.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tovrika_bundles_complete
	@bash scripts/run-app.sh $(BUILD) $(ROLE)

bench: build
	@for b in $(BUILD)/bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; "$$b" --benchmark_min_time=0.2 || exit 1; fi; \
	done

# The suite left idle on a private Xvfb with 0, 40 and 100 windows, taskbar on and off, then the cost
# of each window opened and closed (window churn); minutes long. IDLE_ARGS="--compare OTHER/Tovrika"
# runs the churn case for another build too, in the same run.
# IDLE_ARGS passes options on, e.g. IDLE_ARGS="--seconds 120 --modes on --strace 20".
bench-idle: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tovrika tovrika_idle_client
	@python3 bench/idle/idle_bench.py --build $(BUILD) $(IDLE_ARGS)

fuzz: setup
	@cmake --preset fuzz >/dev/null && cmake --build build-fuzz -j $(JOBS)

# Refreshes the Russian table from the texts in the sources, with those a file passes through a
# helper of its own (tools/wrapped_texts.py); translate the new entries by hand. An entry lupdate
# no longer finds keeps its translation: some texts are looked up from data tables it cannot read.
translations: setup
	@mkdir -p $(BUILD) && python3 tools/wrapped_texts.py Sources > $(BUILD)/wrapped_texts.cpp
	@lupdate=$$(ls /usr/lib/qt6/bin/lupdate 2>/dev/null || command -v lupdate); \
	  $$lupdate -locations none Sources $(BUILD)/wrapped_texts.cpp -ts Resources/translations/tovrika_ru.ts
	@sed -i 's/ type="vanished"//' Resources/translations/tovrika_ru.ts

clean:
	rm -rf $(BUILD) build-fuzz
