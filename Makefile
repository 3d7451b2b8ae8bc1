# Lamplight: the two commands a player or developer needs are `make play` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: play test deps build check san fuzz bench bench-window clean web web-build webtest web-deps format format-check install uninstall

deps:
	@scripts/install-deps.sh window

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Runs the game in a window (without a display it says so and points to the browser build).
play: build
	@$(BUILD)/lamplight

# Every test: the normal build, the sanitizer build, a bounded fuzz run and the browser tests.
test: check san fuzz webtest

# Screenshot tests need a display: without one, a virtual one when xvfb-run is there. The
# choice is made when the recipe runs, after `build` has installed the packages, so a fresh
# machine gets xvfb-run on its first `make test`; without either it says the shots are skipped.
check: build
	@if [ -n "$$DISPLAY" ]; then \
	  cd $(BUILD) && ctest --output-on-failure -j $(JOBS); \
	elif command -v xvfb-run >/dev/null 2>&1; then \
	  cd $(BUILD) && xvfb-run -a ctest --output-on-failure -j $(JOBS); \
	else \
	  echo "make check: no display and no xvfb-run: the screenshot tests are skipped"; \
	  cd $(BUILD) && ctest --output-on-failure -j $(JOBS); \
	fi

san: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLAMPLIGHT_SANITIZE=ON -DLAMPLIGHT_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@$(BUILD)/lamplight_bench

# The window's frame and peak memory against a bare window that only clears and swaps.
bench-window: build
	@scripts/bench-window.sh $(BUILD)

# The browser build: Emscripten into $(WEB_BUILD), the page put together in web/dist, then
# served on $(HOST):$(PORT) (loopback unless HOST says otherwise). Levels are packed by the
# native level tool.
WEB_BUILD ?= build-web
HOST ?= 127.0.0.1
PORT ?= 8080
EMSDK_NODE := $(shell command -v node 2>/dev/null)

web-deps:
	@scripts/install-deps.sh web

web-build: web-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target lamplight-levels
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=$(EMSDK_NODE) -DLL_LEVEL_PACKER=$(abspath $(BUILD))/lamplight-levels >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@/usr/bin/python3 web/make_dist.py $(WEB_BUILD) web/dist
	@web/size.sh web/dist

web: web-build
	@python3 web/serve.py web/dist --host $(HOST) --port $(PORT)

# Browser tests: headless Chromium through playwright-core (npm ci installs it).
webtest: web-build
	@tests/web/run.sh

# Installs the window game under PREFIX (bin/, share/lamplight, a desktop entry and its icon);
# `make uninstall` removes exactly what was installed. The player's progress is kept.
PREFIX ?= $(HOME)/.local

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)
	@cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt
	@-command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q $(PREFIX)/share/applications || true

uninstall:
	@test -f $(BUILD)/installed-files.txt || { echo "make uninstall: nothing installed from $(BUILD)"; exit 1; }
	@xargs -d '\n' rm -f -- < $(BUILD)/installed-files.txt
	@-find $(PREFIX)/share/lamplight -depth -type d -empty -delete 2>/dev/null || true
	@rm -f $(BUILD)/installed-files.txt
	@echo "Lamplight removed from $(PREFIX)"

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) web/dist

# Source formatting (.clang-format): `make format` rewrites, `make format-check` only reports.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format:
	@clang-format -i --style=file $(FORMAT_FILES)

format-check:
	@clang-format --dry-run -Werror --style=file $(FORMAT_FILES)
