# make deps   installs every Debian package the build, the game and the tests need
#             (make test adds Xvfb, xdotool and xwininfo for the tests of the game in a window)
# make        builds the game, the asset tool, the game data, the tests and the benchmarks into build/
# make run    builds and starts the game in build/data
# make test   builds and runs every test, then again under AddressSanitizer and UndefinedBehaviorSanitizer,
#             and runs every fuzz target over its seed corpus
# make bench  runs the benchmarks
# make fuzz   runs every fuzz target for FUZZ_SECONDS (60) each; findings in build-fuzz/fuzz-work/findings
# make soak   plays a million headless frames and reports peak memory and the largest object count
# make install  installs the game under PREFIX (default /usr/local), DESTDIR respected
# make package  builds a Debian package into build/
# make measure-cpu  the game's CPU share in paced play, per SDL renderer (a window on a virtual display)

PACKAGES := build-essential cmake pkg-config clang libsdl2-dev zlib1g-dev libgtest-dev libgmock-dev \
            libbenchmark-dev imagemagick ffmpeg sox console-setup-linux libclang-rt-14-dev \
            dpkg-dev desktop-file-utils appstream lintian
# On top, for the tests: a virtual X display and a way to act on its windows from outside.
TEST_PACKAGES := xvfb xdotool x11-utils
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

.PHONY: all deps test-deps configure build run test test-plain test-asan test-fuzz fuzz fuzz-build bench soak measure-cpu \
        install package clean

all: build

# Installs what is missing of the packages named.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

test-deps: deps
	$(call install_missing,$(TEST_PACKAGES))

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/data && ../zmarlo

test: test-plain test-asan test-fuzz

test-plain: build test-deps
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
