# Front end to the CMake build. `make run` and `make check` each run scripts/bootstrap
# first, so either is the one command a new machine needs.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?= -DMORVEK_WERROR=ON
CTEST_ARGS ?= --output-on-failure -j $(JOBS) --timeout 600
PREFIX     := $(abspath $(BUILD))/install

.PHONY: all bootstrap build asan check test test-asan example run bench compare format format-check clean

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

# Installs the library into $(PREFIX) and builds the example host against the installed
# package with find_package(Morvek), then runs it.
example: build
	cmake --install $(BUILD) --prefix $(PREFIX) > /dev/null
	cmake -S examples/find_package_host -B $(BUILD)/example -DCMAKE_PREFIX_PATH=$(PREFIX) \
	  $(CMAKE_ARGS)
	cmake --build $(BUILD)/example -j $(JOBS)
	$(BUILD)/example/morvek_example_host

check: format-check test example test-asan

run: build
	$(BUILD)/tools/morvek demo --database $(BUILD)/demo.db

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

# Measured pairs beside their anchors (raw baselines, peers), alternating, with ratios;
# see bench/compare for how to add a pair. Not part of `make check`.
compare: bootstrap
	python3 bench/compare --build-dir $(BUILD) --jobs $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

# Fails when a source file is not laid out as .clang-format says (run `make format`).
format-check: bootstrap
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
