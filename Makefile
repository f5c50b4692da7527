# Front end to the CMake build. `make run` and `make check` each run scripts/bootstrap
# first, so either is the one command a new machine needs.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
# The builds of `make minimal`.
NO_POSTGRES_BUILD ?= build-no-postgres
NO_MONITOR_BUILD  ?= build-no-monitor
# Seconds each fuzz target runs (make check: at least 30).
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?= -DMORVEK_WERROR=ON
CTEST_ARGS ?= --output-on-failure -j $(JOBS) --timeout 600
PREFIX     := $(abspath $(BUILD))/install

.PHONY: all bootstrap build asan check test test-asan tsan fuzz minimal reliability example run \
  bench compare view-bench ingest-load format format-check members-doc python-stubs clean

all: build

bootstrap:
	@sh scripts/bootstrap

build: bootstrap
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

asan: bootstrap
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_SANITIZE=ON \
	  -DMORVEK_BUILD_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-asan: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest $(CTEST_ARGS)

# The test programs whose tests start threads (their sources use std::thread or
# std::async), built and run with the thread sanitizer.
# The command's tests (tools) run the built command, which this build leaves out.
TSAN_TESTS := $(filter-out tools,$(sort $(foreach f,$(shell grep -lE 'std::(thread|jthread|async)' \
  tests/*/*.cpp),$(word 2,$(subst /, ,$(f))))))

tsan: bootstrap
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_TSAN=ON \
	  -DMORVEK_BUILD_BENCH=OFF -DMORVEK_BUILD_TOOLS=OFF -DMORVEK_BUILD_PYTHON=OFF $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS:%=morvek_%_tests)
	@mkdir -p $(TSAN_BUILD)/tests/tmp
	@printf 'program\ttests\texit\n' > $(TSAN_BUILD)/tsan-summary.tsv
	@cd $(TSAN_BUILD)/tests && for t in $(TSAN_TESTS); do \
	  echo "tsan: morvek_$${t}_tests"; \
	  MORVEK_TEST_TMP=$$PWD/tmp TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	    ./morvek_$${t}_tests --gtest_brief=1 > tsan-$$t.log 2>&1; rc=$$?; \
	  tail -n 5 tsan-$$t.log; \
	  printf '%s\t%s\t%s\n' "$$t" "$$(sed -n 's/.*PASSED.*\] \([0-9]*\) test.*/\1/p' tsan-$$t.log)" \
	    "$$rc" >> ../tsan-summary.tsv; \
	  [ $$rc -eq 0 ] || { cat tsan-$$t.log; exit 1; }; \
	done

# Builds the libFuzzer targets with clang (address and undefined sanitizers) and runs
# each for FUZZ_SECONDS, JOBS at a time (scripts/run-fuzz).
fuzz: bootstrap
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DMORVEK_FUZZ=ON -DMORVEK_SANITIZE=ON -DMORVEK_BUILD_TESTS=OFF -DMORVEK_BUILD_BENCH=OFF \
	  -DMORVEK_BUILD_TOOLS=OFF -DMORVEK_BUILD_PYTHON=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target morvek_fuzz_targets
	FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/run-fuzz

# The library without the PostgreSQL engine, then without the monitor window: each build
# (library, command, Python module, benchmarks, tests) passes its tests, PostgreSQL cases
# and the monitor's tests then not built. The fuzz targets without PostgreSQL are built
# with clang and run once over their seeds. Not part of `make check` (it builds three
# times); run it when a change touches either option.
minimal: bootstrap
	cmake -S . -B $(NO_POSTGRES_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_WITH_POSTGRES=OFF \
	  $(CMAKE_ARGS)
	cmake --build $(NO_POSTGRES_BUILD) -j $(JOBS)
	cd $(NO_POSTGRES_BUILD) && ctest $(CTEST_ARGS)
	cmake -S . -B $(NO_POSTGRES_BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DMORVEK_FUZZ=ON -DMORVEK_SANITIZE=ON \
	  -DMORVEK_WITH_POSTGRES=OFF -DMORVEK_BUILD_TESTS=OFF -DMORVEK_BUILD_BENCH=OFF \
	  -DMORVEK_BUILD_TOOLS=OFF -DMORVEK_BUILD_PYTHON=OFF $(CMAKE_ARGS)
	cmake --build $(NO_POSTGRES_BUILD)-fuzz -j $(JOBS) --target morvek_fuzz_targets
	@for f in fuzz/corpus/*/; do t=$$(basename $$f); \
	  $(NO_POSTGRES_BUILD)-fuzz/fuzz/fuzz_$$t -runs=0 $$f > /dev/null 2>&1 || \
	  { echo "minimal: fuzz_$$t failed on its seeds"; exit 1; }; done
	cmake -S . -B $(NO_MONITOR_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_BUILD_MONITOR=OFF \
	  $(CMAKE_ARGS)
	cmake --build $(NO_MONITOR_BUILD) -j $(JOBS)
	cd $(NO_MONITOR_BUILD) && ctest $(CTEST_ARGS)

# docs/reliability.md from the figures of the last test, tsan and fuzz runs.
reliability:
	BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) TSAN_BUILD=$(TSAN_BUILD) FUZZ_BUILD=$(FUZZ_BUILD) \
	  python3 scripts/reliability-report docs/reliability.md

# Installs the library into $(PREFIX) and builds the example host against the installed
# package with find_package(Morvek), then runs it.
example: build
	cmake --install $(BUILD) --prefix $(PREFIX) > /dev/null
	cmake -S examples/find_package_host -B $(BUILD)/example -DCMAKE_PREFIX_PATH=$(PREFIX) \
	  $(CMAKE_ARGS)
	cmake --build $(BUILD)/example -j $(JOBS)
	$(BUILD)/example/morvek_example_host

# Also writes the reliability report of this run to $(BUILD)/reliability.md.
check: format-check test example test-asan tsan fuzz
	BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) TSAN_BUILD=$(TSAN_BUILD) FUZZ_BUILD=$(FUZZ_BUILD) \
	  python3 scripts/reliability-report $(BUILD)/reliability.md

run: build
	$(BUILD)/tools/morvek demo --database $(BUILD)/demo.db

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

# Measured pairs beside their anchors (raw baselines, peers), alternating, with ratios;
# see bench/compare for how to add a pair. Not part of `make check`.
compare: bootstrap
	python3 bench/compare --build-dir $(BUILD) --jobs $(JOBS)

# Rewrites docs/members.md from the members' descriptions (the test docs.members fails
# while the file differs).
members-doc: build
	cmake --build $(BUILD) --target members-doc

# Rewrites python/morvek/__init__.pyi from the members' descriptions (test python.stubs).
python-stubs: build
	cmake --build $(BUILD) --target python-stubs
# The 1,000,000-fix page of `morvek view` opening in headless Chromium, beside the raw
# cost of its bytes (bench/view-page-open.mjs). Not part of `make check`.
view-bench: build
	node bench/view-page-open.mjs --morvek $(BUILD)/tools/morvek --dir $(BUILD)/bench-view

# 1,000 field units reporting at once to `serve --ingest` into PostgreSQL on the private
# cluster, the server killed and restarted mid-run (bench/ingest_load.cpp). Loopback only,
# about 20 s; not part of `make check`.
ingest-load: build
	$(BUILD)/bench/ingest_load

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

# Fails when a source file is not laid out as .clang-format says (run `make format`).
format-check: bootstrap
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(NO_POSTGRES_BUILD) \
	  $(NO_POSTGRES_BUILD)-fuzz $(NO_MONITOR_BUILD)
