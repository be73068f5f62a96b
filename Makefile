# make deps   installs every Debian package the build, the game and the tests need
#             (make test adds Xvfb, xdotool and xwininfo for the tests of the game in a window, and Tiled)
# make        builds the game, the asset tool, the game data, the tests and the benchmarks into build/
# make run    builds and starts the game in build/data
# make test   builds and runs every test, then again under AddressSanitizer and UndefinedBehaviorSanitizer,
#             and runs every fuzz target over its seed corpus
# make test-plain  the quick loop: the native build's tests but the slow ones (labelled slow: the package
#             built again in another folder)
# make test-slow  the native build's slow tests (part of make test)
# make bench  runs the benchmarks
# make fuzz   runs every fuzz target for FUZZ_SECONDS (60) each; findings in build-fuzz/fuzz-work/findings
# make soak   plays a million headless frames and reports peak memory and the largest object count
# make install  installs the game under PREFIX (default /usr/local), DESTDIR respected
# make package  builds a Debian package into build/
# make measure-cpu  the game's CPU share in paced play, per SDL renderer (a window on a virtual display)
# make web    builds the game for the browser into build-web/ (installs emscripten; fetches Debian's sources
#             of SDL 2, zlib and speexdsp once into build-sources/ through a private apt configuration)
# make test-web  the browser build's tests: node replays and headless Chromium (part of make test)
# make web-bench  the frame benchmark built for WebAssembly under node, as a ratio to the native one
# make web-measure  the page's download size, start time, frame pacing and CPU share in paced play, with WebGL
#             and without, beside the native game
# make windows  builds build-windows/zmarlo-VERSION-windows-x64.zip with MinGW-w64 (installs it; the same
#             sources of SDL 2, zlib and speexdsp as make web, SDL built for Windows once into build-windows/sdl2)
# make test-windows  the Windows build's tests under Wine (part of make test)
# make windows-measure  the zip's size, --timedemo under Wine beside the native game, and the CPU share of
#             paced play in a window under Wine beside the native game's

PACKAGES := build-essential cmake pkg-config clang libsdl2-dev zlib1g-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libspeexdsp-dev imagemagick ffmpeg sox console-setup-linux libclang-rt-14-dev \
            dpkg-dev desktop-file-utils appstream lintian
# On top, for the tests: a virtual X display and a way to act on its windows from outside, and Tiled
# (with tmxrasterizer) for the level's way into Tiled and back.
TEST_PACKAGES := xvfb xdotool x11-utils tiled
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
SOURCES ?= build-sources
WEB_BUILD ?= build-wasm
WEB_OUT ?= build-web
WEB_PACKAGES := emscripten
WEB_TEST_PACKAGES := chromium chromium-driver python3-selenium python3-pil
WINDOWS_BUILD ?= build-windows
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix python3
WINDOWS_TEST_PACKAGES := wine64
MINGW_TOOLCHAIN := $(abspath cmake/mingw-w64.cmake)
# emcc finds acorn there; its sanity check, done at every call otherwise, is skipped.
EMSDK_ENV := NODE_PATH=/usr/share/nodejs EMCC_SKIP_SANITY_CHECK=1

.PHONY: all deps test-deps install-packages configure build run test test-plain test-slow test-asan test-fuzz fuzz fuzz-build bench soak measure-cpu \
        install package clean web web-deps web-test-deps test-web web-bench web-measure \
        windows windows-deps windows-test-deps test-windows windows-measure

all: build

deps:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGES)"

test-deps: deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(TEST_PACKAGES)"

install-packages:
	@missing=$$(for p in $(WANTED); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/data && ../zmarlo

test: test-plain test-slow test-asan test-fuzz test-web test-windows

test-plain: build test-deps
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE slow

test-slow: build test-deps
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L slow

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZM_SANITIZE=ON -DZM_BENCH=OFF

test-asan: test-deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZM_FUZZ=ON -DZM_BENCH=OFF

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

# Each target once over each input of its seed corpus.
test-fuzz: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -L fuzz

fuzz: fuzz-build
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_BUILD)/data $(FUZZ_BUILD)/fuzz-work $(FUZZ_SECONDS)

bench: build
	$(BUILD)/zmarlo_bench

SOAK_FRAMES ?= 1000000
soak: build
	$(BUILD)/zmarlo_soak --data $(BUILD)/data --frames $(SOAK_FRAMES)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Reproducible: the files' times in the package are those of the last commit.
package: build
	cd $(BUILD) && SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct 2>/dev/null || echo 0)} cpack -G DEB

measure-cpu: build
	@command -v Xvfb >/dev/null || $(SUDO) apt-get install -y -q xvfb
	tools/measure-cpu.sh --game $(BUILD)/zmarlo --data $(BUILD)/data

web-deps: deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(WEB_PACKAGES)"

web-test-deps: web-deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(WEB_TEST_PACKAGES)"

$(WEB_BUILD)/CMakeCache.txt: | web-deps
	sh web/fetch-sources.sh $(SOURCES) libsdl2 zlib speexdsp
	$(EMSDK_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  "-DZM_WEB_SOURCES=$(abspath $(SOURCES))" "-DZM_NATIVE_BUILD=$(abspath $(BUILD))" \
	  "-DZM_WEB_OUT=$(abspath $(WEB_OUT))"

web: build web-deps $(WEB_BUILD)/CMakeCache.txt
	$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The frame benchmark built for WebAssembly under node against the native one, in the same run.
web-bench: build web
	sh web/fetch-sources.sh $(SOURCES) benchmark
	$(EMSDK_ENV) cmake $(WEB_BUILD) >/dev/null
	$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target zmarlo_bench_node
	python3 web/bench_ratio.py $(BUILD)/zmarlo_bench $(WEB_BUILD)/zmarlo_bench_node.js

# The download, the page's start and the CPU share of paced play in the browser beside the native game's.
web-measure: build web web-test-deps
	@command -v Xvfb >/dev/null || $(SUDO) apt-get install -y -q xvfb
	sh web/measure.sh $(BUILD) $(WEB_BUILD) $(WEB_OUT)

test-web: web web-test-deps
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(JOBS)

windows-deps: deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(WINDOWS_PACKAGES)"

windows-test-deps: windows-deps test-deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(WINDOWS_TEST_PACKAGES)"

# SDL 2 for Windows, from the same Debian source as the browser's, with its own CMake: a static library.
$(WINDOWS_BUILD)/sdl2/lib/libSDL2.a: | windows-deps
	sh web/fetch-sources.sh $(SOURCES) libsdl2 zlib speexdsp
	cmake -S $(SOURCES)/libsdl2/src -B $(WINDOWS_BUILD)/sdl2-build "-DCMAKE_TOOLCHAIN_FILE=$(MINGW_TOOLCHAIN)" \
	  -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_VULKAN=OFF \
	  "-DCMAKE_INSTALL_PREFIX=$(abspath $(WINDOWS_BUILD))/sdl2"
	cmake --build $(WINDOWS_BUILD)/sdl2-build -j $(JOBS)
	cmake --install $(WINDOWS_BUILD)/sdl2-build >/dev/null

$(WINDOWS_BUILD)/game/CMakeCache.txt: | $(WINDOWS_BUILD)/sdl2/lib/libSDL2.a
	cmake -S . -B $(WINDOWS_BUILD)/game "-DCMAKE_TOOLCHAIN_FILE=$(MINGW_TOOLCHAIN)" -DCMAKE_BUILD_TYPE=Release \
	  "-DZM_SOURCES=$(abspath $(SOURCES))" "-DSDL2_DIR=$(abspath $(WINDOWS_BUILD))/sdl2/lib/cmake/SDL2" \
	  "-DZM_NATIVE_BUILD=$(abspath $(BUILD))" "-DZM_WINDOWS_OUT=$(abspath $(WINDOWS_BUILD))"

windows: build windows-deps $(WINDOWS_BUILD)/game/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD)/game -j $(JOBS)

test-windows: windows windows-test-deps
	cd $(WINDOWS_BUILD)/game && ctest --output-on-failure -j $(JOBS)

# The zip's size, the time demo under Wine beside the native one, and paced play's CPU share in a window.
windows-measure: windows windows-test-deps
	sh tools/measure-windows.sh $(BUILD) $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WEB_OUT) $(WINDOWS_BUILD) $(SOURCES)
