# Cinderwick's front door. `make run` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
# The version, as the top-level CMakeLists.txt's project() sets it.
VERSION := $(shell tools/version.sh)
CMAKE_FLAGS ?=

.PHONY: web serve-web test-desktops all deps release asan tsan test run bench windows clean fuzz-build fuzz soak soak-wine storm-wine install trig-check trig-tables cross-check format

all: release

# Which packages `deps` makes sure of: the program's own for `make run` and the builds, and
# for `make test` every package of every tree and check, installed before any tree is
# configured (a tree configured first would keep a tool it looked for and did not find).
DEPS_SET ?= core
test: DEPS_SET = all

deps:
	@tools/install-deps.sh $(DEPS_SET)

release: deps
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/release -j $(JOBS)

asan: deps
	@cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCINDER_SANITIZE=ON -DCINDER_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/asan -j $(JOBS)

# ThreadSanitizer over the tests that start threads: the worker pool, the threaded particles
# and the banded burn.
tsan: deps
	@cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCINDER_TSAN=ON -DCINDER_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/tsan -j $(JOBS)

# The fuzz targets (tests/fuzz) with clang, ASan and UBSan; only they and what they link are
# built. In `make test` each runs for a minute as a test of the tree.
fuzz-build: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCINDER_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target cinderwick_fuzzers

# On Linux the tests also cover the Windows build, run under Wine.
ifeq ($(shell uname -s),Linux)
test: release asan tsan windows fuzz-build web
	@tools/run-tests.sh build/release build/asan build/tsan build/windows build/fuzz
else
test: release asan tsan fuzz-build web
	@tools/run-tests.sh build/release build/asan build/tsan build/fuzz
endif

# Each fuzz target long: FUZZ_RUNS inputs (ten million by default) from its seed corpus;
# the figures go to build/fuzz/tests/fuzz/fuzz-findings/<target>/run.log.
FUZZ_RUNS ?= 10000000
fuzz fuzz-build: DEPS_SET = all
fuzz: fuzz-build
	@for t in fuzz_render_options fuzz_render_input fuzz_rc_script fuzz_rc_includes fuzz_rc_long \
	    fuzz_icon_image fuzz_particle_field; do \
	  SDL_VIDEODRIVER=offscreen tests/fuzz/run_fuzz.sh build/fuzz/tests/fuzz/$$t tests/fuzz $$t 0 \
	    -runs=$(FUZZ_RUNS) || exit 1; done

# The long runs (tests/soak/soak.sh): the renderer's 100,000 frames, twice, RSS held flat;
# the live program for 30 minutes under Xvfb, what it holds sampled every 10 s.
soak: release
	@tests/soak/soak.sh build/release

# The Windows build's live soak: 10 minutes under Wine on an Xvfb of its own
# (tests/soak/live_wine_soak.sh); separate, since it needs the Windows build.
soak-wine: windows
	@WINEPREFIX=$(CURDIR)/build/windows/wineprefix tools/wine-prefix.sh init
	@tests/soak/live_wine_soak.sh build/windows/app/cinderwick.exe build/windows/tests/e2e-wine/x_screen \
	  build/windows/wineprefix build/windows/soak/live-wine $(or $(LIVE_WINE_SOAK_SECONDS),600)

# Storms of mode changes under Wine: 50 random sequences of F12, resolutions, schemes,
# particle counts and clicks, each checked and followed by a sample (tests/soak/wine_storm.sh).
storm-wine: windows
	@WINEPREFIX=$(CURDIR)/build/windows/wineprefix tools/wine-prefix.sh init
	@tests/soak/wine_storm.sh build/windows/app/cinderwick.exe build/windows/tests/e2e-wine/x_screen \
	  build/windows/wineprefix build/windows/soak/wine-storm $(or $(WINE_STORM_SEQUENCES),50)

# The live program under each window manager of Debian's desktops, one after another, each on
# an Xvfb and a session bus of its own (tests/desktops/desktop_e2e.sh).
test-desktops: DEPS_SET = desktops
test-desktops: release
	@cmake --build build/release --target x_desktop_probe >/dev/null
	@status=0; for wm in openbox fluxbox icewm xfwm4 metacity mutter i3 kwin_x11; do \
	  tests/desktops/desktop_e2e.sh $$wm build/release/app/cinderwick build/release/tests/x_desktop_probe \
	    >build/release/desktop-$$wm.log 2>&1 && echo "$$wm: passed" || { echo "$$wm: FAILED (build/release/desktop-$$wm.log)"; status=1; }; \
	done; \
	tests/desktops/weston_e2e.sh build/release/app/cinderwick build/release/tests/x_desktop_probe \
	  >build/release/desktop-weston.log 2>&1 && echo "weston: passed" || { echo "weston: FAILED (build/release/desktop-weston.log)"; status=1; }; \
	exit $$status

# The 32-bit Windows build (mingw-w64, tests under Wine). It builds the native twins of the
# probes that the Wine runs are compared with itself, in build/windows/native-probes.
windows:
	@tools/install-deps.sh all
	@cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release $(WINDOWS_CMAKE_FLAGS) >/dev/null
	@cmake --build build/windows -j $(JOBS)

run: release
	@build/release/app/cinderwick

# ---- The browser build: Debian's emscripten (cmake/web.cmake) in build/web-tree, the
# renderer for node among it; the page's files (the canvas host's target) go to build/web/.
# Its packages are installed here, whichever target asked for it (as make windows does).
web:
	@tools/install-deps.sh web
	@# node runs the tree's tools; emcmake's own emulator line adds a flag Node 20 refuses.
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web-tree -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR="$$(command -v node)" $(WEB_CMAKE_FLAGS) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build/web-tree -j $(JOBS)
# ---- end of the browser build ----

# ---- The page served on this machine: a page cannot load its module from a file: URL.
# Debian's python3 serves build/web on 127.0.0.1 (SERVE_PORT) until interrupted. ----
SERVE_PORT ?= 8064
serve-web: web
	@echo "Cinderwick's page: http://127.0.0.1:$(SERVE_PORT)/ (Ctrl+C stops serving)"
	@/usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build/web $(SERVE_PORT)
# ---- end of the page served ----

# Sin, Cos and Atan2 against MPFR on every argument set at full size: over 10^7 arguments
# of the program's ranges and 10^6 of the whole double range per function (make test runs
# a sample of 10^6 per function).
trig-check: DEPS_SET = all
trig-check: release
	@CINDER_TRIG_FULL=1 build/release/tests/trig/trig_mpfr_tests

# The trigonometry tables written again from MPFR (tools/trig_tables/): support/trig_tables.h
# and support/trig_wide_tables.h; make test checks that the committed ones are its output.
trig-tables: DEPS_SET = all
trig-tables: release
	@cmake --build build/release --target trig_tables

# Every C and C++ source laid out by clang-format-14 as .clang-format says (tools/format.sh);
# make test checks that they are.
format: DEPS_SET = all
format: deps
	@tools/format.sh

# The native and the Windows build (under Wine) over 20,000 frames of 10000 particles,
# steering included: the same bytes in every frame.
cross-check: windows
	@w=$(CURDIR)/build/windows; WINEPREFIX=$$w/wineprefix tools/wine-compare.sh \
	  $$w/tests/wine/determinism_probe.exe $$w/native-probes/tests/wine/determinism_probe \
	  $$w/cross-check/determinism.out --frames 20000 --particles 10000

# The program, the renderer, the menu entry, the theme's icons and the manual pages under
# PREFIX, staged under DESTDIR when one is given (dist/install.cmake); through sudo when not
# root and the place is not writable, as the package installs are. What it installed is
# listed in build/release/install_manifest.txt.
PREFIX ?= /usr/local
install: release
	@probe="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$probe" ]; do probe=$$(dirname "$$probe"); done; \
	  if [ "$$(id -u)" -eq 0 ] || [ -w "$$probe" ]; then sudo=""; else sudo=sudo; fi; \
	  $$sudo env DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# Every stage timed against copying the frame, pinned to one core; every run kept as JSON in
# build/bench/results.json, the ratio table printed at the end and kept in ratios.json.
bench: release web
	@mkdir -p build/bench
	@build/release/bench/cinderwick_bench --benchmark_out=build/bench/results.json \
	  --benchmark_out_format=json --ratios_out=build/bench/ratios.json $(BENCH_FLAGS)
	@build/release/bench/ratio_chart build/bench/ratios.json build/bench/ratios.svg
	@# The live program on Xvfb: its cost left running, and full screen's pace (live_cost.txt);
	@# the screensaver's beside it, in a window of the tests' probe and on the root window.
	@bench/live_cost.sh build/release/app/cinderwick build/release/bench/frame_copy_time build/bench/live_cost.txt \
	  build/release/saver/cinderwick-saver build/release/tests/saver_window_probe
	@# The browser build's frame in node against the native one, with and without ASYNCIFY,
	@# and their sizes (bench/node_frame.sh, node_frame.txt).
	@NODE_PATH=/usr/share/nodejs cmake --build build/web-tree -j $(JOBS) --target cinderwick-render-asyncify >/dev/null
	@NODE_FRAME_FLAGS=asyncify=build/web-tree/tools/render/cinderwick-render-asyncify.js bench/node_frame.sh \
	  build/release/tools/render/cinderwick-render build/web-tree/tools/render/cinderwick-render.js build/bench/node_frame.txt
	@# The page in headless Chromium at 1600 x 1200: its frame, its pace and its size (page_frame.txt).
	@bench/page_frame.py build/web-test build/release/tools/render/cinderwick-render build/web build/bench/page_frame.txt

# ---- Packages ----
.PHONY: deb deb-check dist-windows
# The Debian package, built by dpkg-buildpackage in a copy of the tree (tools/build-deb.sh):
# build/deb/cinderwick_VERSION-1_amd64.deb, with its .changes and the source package.
deb: DEPS_SET = package
deb: deps
	@tools/build-deb.sh build/deb $(JOBS)

# The package installed into a clean Debian 12 chroot, tried there and removed again
# (tools/deb-check.sh: debootstrap and the machine's package mirror; through sudo when not root).
deb-check: deb
	@tools/install-deps.sh deb-check
	@if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo=sudo; fi; \
	  $$sudo tools/deb-check.sh build/deb/cinderwick_$(VERSION)-1_amd64.deb

# The Windows archive: build/dist/cinderwick-VERSION-windows.zip (tools/dist-windows.sh).
dist-windows: windows
	@tools/dist-windows.sh build/windows build/dist
# ---- end of packages ----

clean:
	rm -rf build
