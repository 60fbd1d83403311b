# The everyday commands. Each installs what it needs first; CMake does the real work.

# One compile job per core, but no more than memory holds: a test under the address
# sanitizer takes close to 3 GiB to compile.
JOBS ?= $(shell awk -v cores=$$(nproc) '/^MemTotal:/ { jobs = int($$2 / 3145728); \
	if (jobs > cores) jobs = cores; if (jobs < 1) jobs = 1; print jobs }' /proc/meminfo)
BIN := build/release/bin
SOURCES = $(shell find include src service viewer tests bench -name '*.h' -o -name '*.cpp' -o -name '*.inl')
CTEST := ctest --parallel $(JOBS) --output-on-failure --no-tests=error

# What runs threads and no GL. The GL driver is not built for the thread sanitizer.
THREADED_LAYERS := base content service
THREADED_MAP_TESTS := ^(FontLoading|TextFields|StyleManagers)
# What draws with threads of its own: what the GL driver does inside is left out of the reports.
THREADED_DRAWING_TESTS := ^LabelFrames\.
TSAN_DRIVER := TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan-driver.supp
# The lifecycle sweeps, where the N-th allocation fails for every N, run whole in the release build.
# Under the address sanitizer and the second compiler each sweep runs its first share, every K-th
# point, so that the whole run keeps within its time: `make sanitize SWEEP_SAMPLE=` runs them whole.
SWEEP_SAMPLE ?= --exclude-regex '^LifecycleShortMemory/.*_([2-9]|[1-9][0-9]+)of[0-9]+$$'

.PHONY: build run test sanitize clang fuzz bench format check-format check-layers setup clean
.NOTPARALLEL:

build: build/release/build.ninja
	cmake --build build/release -j $(JOBS)

run: build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target orvex-viewer
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BIN)/orvex-viewer $(ARGS); \
	else $(BIN)/orvex-viewer --screenshot map.png $(ARGS) && \
	    echo "There is no display, so the map was written to map.png."; fi

test: build
	$(CTEST) --test-dir build/release

sanitize: build/asan/build.ninja build/tsan/build.ninja
	cmake --build build/asan -j $(JOBS)
	$(CTEST) --test-dir build/asan $(SWEEP_SAMPLE)
	cmake --build build/tsan -j $(JOBS) --target $(THREADED_LAYERS:%=%_tests) map_tests
	$(CTEST) --test-dir build/tsan --label-regex '^($(subst $() ,|,$(THREADED_LAYERS)))$$'
	$(CTEST) --test-dir build/tsan --tests-regex '$(THREADED_MAP_TESTS)'
	$(TSAN_DRIVER) $(CTEST) --test-dir build/tsan --tests-regex '$(THREADED_DRAWING_TESTS)'

# Everything, built optimised with the second compiler and tested: g++ and clang warn of different
# things, and what one optimiser leaves alone the other may not.
clang: build/clang/build.ninja
	cmake --build build/clang -j $(JOBS)
	$(CTEST) --test-dir build/clang $(SWEEP_SAMPLE)

# Every reader of outside bytes under libFuzzer, for FUZZ_SECONDS each. See scripts/fuzz.sh.
FUZZ_SECONDS ?= 60
fuzz: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) --target fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz.sh

bench: build
	$(BIN)/orvex-bench
	$(BIN)/orvex-flight $(ARGS)

format: setup
	@clang-format -i $(SOURCES)

check-format: setup
	@clang-format --dry-run --Werror $(SOURCES)

check-layers:
	@scripts/check-layers.py

setup:
	@scripts/setup.sh

clean:
	rm -rf build

build/%/build.ninja: CMakePresets.json | setup
	cmake --preset $*
