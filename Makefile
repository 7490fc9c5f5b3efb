# SPDX-License-Identifier: Zlib
# Tarvik: two commands do everything. `make run` plays, `make test` checks.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# Extra CMake settings; CI passes -DTARVIK_WERROR=ON to hold the zero-warning state.
CMAKE_ARGS ?=

SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
MAKEFLAGS += --no-print-directory
# The build says only what it does: targets already up to date stay quiet.
# grep's status 1 (every line was dropped) is not a failure; the build's own
# status comes through pipefail.
QUIET_BUILD = { grep -v -E '^(\[ *[0-9]+%\] Built target|Consolidate compiler generated dependencies)'; test $$? -le 1; }

# The sanitizer build optimises a little: AddressSanitizer's checks stay the
# same, and the suite runs several times faster than at -O0. GCC leaves a
# float converted to an int it cannot hold out of -fsanitize=undefined; the
# code is meant to saturate or never get there, so that is checked too.
SANITIZE_FLAGS ?= -g -O1 -fsanitize=float-cast-overflow
SOAK_FRAMES ?= 100000
FUZZ_SECONDS ?= 60

ART_BUILD ?= build-art
# `make package` builds in a folder of its own, for the prefix /usr.
PACKAGE_BUILD ?= build-package

.PHONY: art art-preview all deps configure build build-game run test test-sanitize configure-sanitize soak fuzz bench clean \
	install uninstall package repro-check docs bench-hardening

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) | $(QUIET_BUILD)

# Only what the game needs: no test or benchmark is built before it starts.
build-game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tarvik | $(QUIET_BUILD)

run: build-game
	@$(BUILD)/app/tarvik $(ARGS)

# One line per test program, failures in full (tools/test-summary.sh).
test: build
	@bash tools/test-summary.sh $(BUILD) -j $(JOBS)

SANITIZE_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

configure-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_BUILD_BENCH=OFF $(CMAKE_ARGS) \
	  "-DCMAKE_C_FLAGS_DEBUG=$(SANITIZE_FLAGS)" "-DCMAKE_CXX_FLAGS_DEBUG=$(SANITIZE_FLAGS)" > /dev/null

test-sanitize: configure-sanitize
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) | $(QUIET_BUILD)
	@$(SANITIZE_ENV) bash tools/test-summary.sh $(SANITIZE_BUILD) -j $(JOBS)

# About an hour of play (SOAK_FRAMES frames) by the seeded random player,
# under the sanitizers; TARVIK_FUZZ_SEED=N picks another player.
soak: configure-sanitize
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target tests_app
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) TARVIK_SOAK_FRAMES=$(SOAK_FRAMES) SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
	  ./tests/tests_app --gtest_filter='Soak.*'

# The raster fuzz targets under clang's libFuzzer, FUZZ_SECONDS each (see fuzz/README.md).
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_ARGS)

bench: build
	./$(BUILD)/bench/tarvik_bench $(BENCH_ARGS)

# The hardening row: the game built once more without hardening, played
# against the hardened one (bench/bench_hardening.cpp).
PLAIN_BUILD ?= build-plain
bench-hardening: build
	@cmake -S . -B $(PLAIN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_HARDEN=OFF -DBUILD_TESTING=OFF \
	  -DTARVIK_BUILD_BENCH=OFF $(CMAKE_ARGS) > /dev/null
	@cmake --build $(PLAIN_BUILD) -j $(JOBS) --target tarvik | $(QUIET_BUILD)
	TARVIK_BENCH_PLAIN_GAME=$(CURDIR)/$(PLAIN_BUILD)/app/tarvik ./$(BUILD)/bench/tarvik_bench \
	  --benchmark_filter='BM_Game(Plain|Hardened)' $(BENCH_ARGS)

# PREFIX=DIR installs under DIR instead of the configured prefix. The
# folders it makes are 0755 whatever the caller's umask (CMake makes them
# through the umask). The list of what it installed is kept apart from
# CMake's own (which the tests' installs overwrite), for `make uninstall`.
install: build
	umask 022 && cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")
	@cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt

# Removes what the last `make install` of this build folder put in place;
# the player's scores and settings stay (tools/uninstall.sh).
uninstall:
	@bash tools/uninstall.sh $(BUILD)/installed-files.txt

# Two builds of HEAD in two folders must give the same executable and the
# same packages; a build without hardening must play the same game.
repro-check: deps
	JOBS=$(JOBS) bash tools/repro-check.sh

# The Debian packages in $(PACKAGE_BUILD)/: tarvik_<version>_amd64.deb,
# tarvik-dbgsym_<version>_amd64.deb and libspritelib-dev_<version>_amd64.deb
# (cmake/Packaging.cmake), built hardened for the prefix /usr.
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
	  -DBUILD_TESTING=OFF -DTARVIK_BUILD_BENCH=OFF $(CMAKE_ARGS) > /dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) | $(QUIET_BUILD)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# spritelib's API reference, $(BUILD)/spritelib/docs/html/index.html.
docs: configure
	@cmake --build $(BUILD) --target spritelib_docs
	@echo "spritelib API reference: $(BUILD)/spritelib/docs/html/index.html"

# Redraws the committed art (res/*.png, dist/icons/*.png) with the generator
# in tools/art; the output is the same on every run.
art art-preview: deps
	@cmake -S . -B $(ART_BUILD) -DTARVIK_BUILD_ART=ON -DBUILD_TESTING=OFF -DTARVIK_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(ART_BUILD) -j $(JOBS) --target $@ | $(QUIET_BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(ART_BUILD) $(PACKAGE_BUILD) $(PLAIN_BUILD) build-fuzz $(WEB_BUILD)

# ---- The browser build (emscripten), in $(WEB_BUILD)/site ----------------
WEB_BUILD ?= build-web
WEB_PORT ?= 8029
# emcc's own JavaScript tools are Debian's node modules.
WEB_ENV = NODE_PATH=/usr/share/nodejs
.PHONY: web web-deps web-run web-node test-web bench-web web-screens

web-deps:
	@bash tools/web/install-tools.sh $(WEB_DEPS_ARGS)

# The libraries come from Debian's sources, built once per set of versions
# into ~/.cache/tarvik-web (tools/web/build-deps.sh); pkg-config finds them.
# Another set of libraries (new versions) starts the configuration afresh,
# since CMake keeps what pkg-config found. Built for size: the download is
# what a player waits for, and a frame costs well under a millisecond.
web: web-deps
	@prefix=$$(JOBS=$(JOBS) bash tools/web/build-deps.sh) && \
	  { [ "$$(cat $(WEB_BUILD)/.deps-prefix 2>/dev/null)" = "$$prefix" ] || rm -f $(WEB_BUILD)/CMakeCache.txt; } && \
	  mkdir -p $(WEB_BUILD) && echo "$$prefix" > $(WEB_BUILD)/.deps-prefix && \
	  $(WEB_ENV) PKG_CONFIG_LIBDIR=$$prefix/lib/pkgconfig emcmake cmake -S . -B $(WEB_BUILD) \
	    -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DTARVIK_BUILD_BENCH=OFF \
	    -DCMAKE_FIND_ROOT_PATH=$$prefix $(CMAKE_ARGS) > /dev/null && \
	  $(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target tarvik_site | $(QUIET_BUILD)
	@echo "web: the site is in $(WEB_BUILD)/site"

# Serves the site on this machine only, each file precompressed when the
# browser takes it (tools/web/serve.py).
web-run: web
	@python3 tools/web/serve.py $(WEB_BUILD)/site $(WEB_PORT)

# The README's commands on a newcomer's machine: a fresh minimal Debian 12
# made by mmdebstrap, the committed tree (HEAD) cloned in, nothing of this
# machine's packages or caches inside (tools/test-fresh.sh; needs root or sudo).
FRESH_CMDS ?= make test && make web && make test-web
.PHONY: test-fresh
test-fresh:
	@JOBS=$(JOBS) CMAKE_ARGS="$(CMAKE_ARGS)" bash tools/test-fresh.sh "$(FRESH_CMDS)"

# The browser tests drive Debian's Chromium through puppeteer-core, installed
# by npm (the committed lock) into the build folder, once per lock.
WEB_NODE = $(WEB_BUILD)/node
WEB_TEST_ENV = $(WEB_ENV):$(abspath $(WEB_NODE))/node_modules TARVIK_NATIVE=$(abspath $(BUILD))/app/tarvik \
  TARVIK_SITE=$(abspath $(WEB_BUILD))/site
web-node:
	@mkdir -p $(WEB_NODE) && cp web/test/package.json web/test/package-lock.json $(WEB_NODE)/ && \
	  cd $(WEB_NODE) && { cmp -s package-lock.json node_modules/.tarvik-lock 2>/dev/null || \
	    { npm ci --no-audit --no-fund --ignore-scripts --loglevel=error && cp package-lock.json node_modules/.tarvik-lock; }; }

test-web: WEB_DEPS_ARGS = --test
test-web: web build web-node
	$(WEB_TEST_ENV) node web/test/exact.test.cjs
	$(WEB_TEST_ENV) node web/test/store.test.cjs
	$(WEB_TEST_ENV) node web/test/keep.test.cjs
	$(WEB_TEST_ENV) node web/test/offline.test.cjs
	$(WEB_TEST_ENV) node web/test/layout.test.cjs
	$(WEB_TEST_ENV) node web/test/board.test.cjs

# The browser build against its yardsticks (web/test/bench.cjs): transfer,
# first frame against an empty emscripten page, CPU a frame against the
# native window, the slowest frame in 60 s of play.
bench-web: WEB_DEPS_ARGS = --test
bench-web: web build web-node
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target tarvik_floor tarvik_floor_sdl | $(QUIET_BUILD)
	$(WEB_TEST_ENV) node web/test/bench.cjs

# The pictures of the game in the browser, docs/screens/web-*.png (the board's: web-board-*.png).
web-screens: WEB_DEPS_ARGS = --test
web-screens: web web-node
	$(WEB_TEST_ENV) node web/test/screens.cjs
	$(WEB_TEST_ENV) TARVIK_SCREENS_DIR=$(abspath docs/screens) node web/test/layout.test.cjs
	$(WEB_TEST_ENV) TARVIK_WEB_SHOTS=$(abspath docs/screens) node web/test/board.test.cjs

# ---- The board server (server/) --------------------------------------------
SERVE_PORT ?= 8030
SERVE_DATA ?= serve-data
.PHONY: build-server serve bench-server

build-server: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tarvik-server | $(QUIET_BUILD)

# The site and the board on one origin, on this machine only; the board is
# kept in $(SERVE_DATA)/ (SQLite) between runs.
serve: web build-server
	@echo "serve: http://127.0.0.1:$(SERVE_PORT)/ (the board in $(SERVE_DATA)/)"
	@$(BUILD)/server/tarvik-server --listen 127.0.0.1:$(SERVE_PORT) --data $(SERVE_DATA) --site $(WEB_BUILD)/site $(ARGS)

# The server's figures (bench/server/bench_server.py): loopback only, about
# two minutes; each against a yardstick from the same run.
bench-server: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tarvik-server tarvik-server-load tarvik | $(QUIET_BUILD)
	@TARVIK_SERVER=$(CURDIR)/$(BUILD)/server/tarvik-server TARVIK_GAME=$(CURDIR)/$(BUILD)/app/tarvik \
	  TARVIK_SERVER_LOAD=$(CURDIR)/$(BUILD)/server/tarvik-server-load PYTHONDONTWRITEBYTECODE=1 \
	  python3 -W ignore::ResourceWarning bench/server/bench_server.py
