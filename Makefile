# The two commands of the README. Everything else lives in scripts/.
BUILD_DIR ?= build/release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps clean

run: build
	$(BUILD_DIR)/tapsmith

test: deps
	BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) scripts/run-tests

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tapsmith

deps:
	@scripts/install-deps

clean:
	rm -rf build
