# Two commands: `make test` builds everything and runs every test;
# `make demo` builds the programs and tools only (no tests, no GoogleTest)
# and runs the main jobs on generated sample data.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

# The sanitizer tree: address and undefined-behaviour sanitizers, Debug
# (assertions on) compiled at -O1 (see CMakeLists.txt).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS ?= -DGPR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

.PHONY: all build programs test demo bench clean test-sanitize sanitize-build fuzz

all: build

# Everything, tests included: a build folder first configured by `make demo`
# (without tests) is switched to build them too.
build:
	@grep -Eq '^GPR_BUILD_TESTS:[A-Z]*=ON$$' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	  cmake -S . -B $(BUILD) -DGPR_BUILD_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The programs and tools alone, in the same build folder.
programs:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DGPR_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target gpr_programs

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(MAKE) test BUILD=$(SANITIZE_BUILD) CMAKE_FLAGS="$(SANITIZE_FLAGS)"

# The sanitizer tree built, its tests not run (CI times the two apart).
sanitize-build:
	$(MAKE) build BUILD=$(SANITIZE_BUILD) CMAKE_FLAGS="$(SANITIZE_FLAGS)"

# Every fuzz target for FUZZ_SECONDS seconds (clang's libFuzzer); fails on any report.
fuzz:
	sh tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

demo: programs
	sh tools/demo.sh $(BUILD)/bin demo_out

bench:
	$(MAKE) build BUILD=build-bench CMAKE_FLAGS="-DGPR_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release"
	/usr/bin/python3 bench/wavework_bench.py build-bench/bin build-bench/wavework_bench
	/usr/bin/python3 bench/plotkit_bench.py build-bench/bin
	/usr/bin/python3 bench/markfind_bench.py build-bench/bin build-bench/markfind_bench
	/usr/bin/python3 bench/display_bench.py build-bench/bin
	/usr/bin/python3 bench/radscope_bench.py build-bench/bin build-bench/radscope_bench
	/usr/bin/python3 bench/scanlook_view_bench.py build-bench/bin
	/usr/bin/python3 bench/tracewarp_bench.py build-bench/bin build-bench/tracewarp_bench
	/usr/bin/python3 bench/depthcut_bench.py build-bench/bin build-bench/depthcut_bench

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-bench $(FUZZ_BUILD) demo_out
