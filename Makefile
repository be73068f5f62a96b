# make deps   installs every Debian package the build, the game and the tests need
# make        builds the game, the asset tool, the game data, the tests and the benchmarks into build/
# make run    builds and starts the game in build/data
# make test   builds and runs every test, then again under AddressSanitizer and UndefinedBehaviorSanitizer
# make bench  runs the benchmarks
# make soak   plays a million headless frames and reports peak memory and the largest object count

PACKAGES := build-essential cmake pkg-config clang libsdl2-dev zlib1g-dev libgtest-dev libgmock-dev \
            libbenchmark-dev imagemagick ffmpeg sox console-setup-linux
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: all deps configure build run test test-plain test-asan bench soak clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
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

test: test-plain test-asan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZM_SANITIZE=ON -DZM_BENCH=OFF

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/zmarlo_bench

SOAK_FRAMES ?= 1000000
soak: build
	$(BUILD)/zmarlo_soak --data $(BUILD)/data --frames $(SOAK_FRAMES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
