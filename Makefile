# Lamplight: the two commands a player or developer needs are `make play` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: play test deps build check san fuzz bench headless clean

deps:
	@scripts/install-deps.sh window

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Runs the game in a window (without a display it says so and points to the browser build).
play: build
	@$(BUILD)/lamplight

# Every test: the normal build, the sanitizer build, and a bounded fuzz run.
test: check san fuzz

# Screenshot tests need a display: without one, a virtual one when xvfb-run is there.
XVFB := $(if $(DISPLAY),,$(shell command -v xvfb-run >/dev/null 2>&1 && echo xvfb-run -a))

check: build
	@cd $(BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS)

san: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLAMPLIGHT_SANITIZE=ON -DLAMPLIGHT_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@$(BUILD)/lamplight_bench

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
