BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: deps build build-asan run test bench format clean

deps:
	bash scripts/install-deps
	bash scripts/npm-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer (the page is shared).
build-asan: build
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLETT_SANITIZE=ON -DQUILLETT_PAGE=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target quillett_shell_tests

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  ./$(BUILD)/quillett; \
	else \
	  xvfb-run -a -s "-screen 0 1920x1080x24" ./$(BUILD)/quillett; \
	fi

test: build build-asan
	QUILLETT_SANITIZE_BUILD=$(ASAN_BUILD) BUILD=$(BUILD) bash scripts/run-tests

bench: build
	bash scripts/run-benchmarks

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
	npx prettier --write .

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) page-dist
