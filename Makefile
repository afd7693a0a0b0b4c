# Two commands: `make test` builds everything and runs every test;
# `make demo` builds and runs the main job on generated sample data.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all build test demo bench clean test-sanitize fuzz

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DGPR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# Every fuzz target for FUZZ_SECONDS seconds (clang's libFuzzer); fails on any report.
fuzz:
	sh tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

demo: build
	sh tools/demo.sh $(BUILD)/bin demo_out

bench:
	$(MAKE) build BUILD=build-bench CMAKE_FLAGS="-DGPR_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release"
	/usr/bin/python3 bench/wavework_bench.py build-bench/bin build-bench/wavework_bench

clean:
	rm -rf $(BUILD) build-sanitize build-bench $(FUZZ_BUILD) demo_out
