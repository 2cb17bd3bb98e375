BUILD ?= build
# make test builds into folders of its own, so that switching between it and make run or make
# fuzz rebuilds nothing (they differ in -Werror).
TEST_BUILD ?= build-test
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TEST_FUZZ_BUILD ?= build-fuzz-test
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)
# make test builds with warnings as errors; make run and make build do not, so that a newer
# compiler's new warning does not keep a user from starting the program.
WERROR ?= OFF

.PHONY: deps build build-asan build-fuzz run test package fuzz bench format clean

deps:
	bash scripts/install-deps
	bash scripts/npm-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLETT_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer (the page is shared).
build-asan: build
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLETT_SANITIZE=ON -DQUILLETT_PAGE=OFF \
	  -DQUILLETT_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target quillett_shell_tests

# The libFuzzer targets of tests/fuzz, built with clang (the page is shared).
build-fuzz: build
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUILLETT_FUZZ=ON -DQUILLETT_TESTS=OFF -DQUILLETT_PAGE=OFF -DQUILLETT_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  ./$(BUILD)/quillett; \
	else \
	  xvfb-run -a -s "-screen 0 1920x1080x24" ./$(BUILD)/quillett; \
	fi

# Target-specific, so the builds it depends on take them too.
test: WERROR = ON
test: BUILD = $(TEST_BUILD)
test: FUZZ_BUILD = $(TEST_FUZZ_BUILD)
test: build build-asan build-fuzz
	QUILLETT_SANITIZE_BUILD=$(ASAN_BUILD) QUILLETT_FUZZ_BUILD=$(FUZZ_BUILD) BUILD=$(BUILD) bash scripts/run-tests

# The .deb (quillet_<version>_<arch>.deb in $(BUILD)/), made by CPack from the install rules.
package: build
	cmake --build $(BUILD) --target package

# Every fuzz target for FUZZ_SECONDS each, in parallel (make fuzz FUZZ_SECONDS=3600).
fuzz: build-fuzz
	FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz

bench: build
	bash scripts/run-benchmarks

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
	npx prettier --write .

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TEST_FUZZ_BUILD) page-dist
