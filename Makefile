# The two commands of the README. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# CI keeps line tables only: full debug info makes every compile two thirds slower, and a
# failing run's backtrace needs no more.
CI_FLAGS = $(if $(filter true,$(CI)),-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG",)
# CI also runs the suite cross built for 32-bit ARM; its packages come first, since the
# target's C library moves the native one to the same version and would void the native build.
CROSS_ARCHS ?= $(if $(filter true,$(CI)),armhf,)

.PHONY: run test setup build

setup:
	@./scripts/install-deps.sh $(CROSS_ARCHS)

build: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CI_FLAGS) > /dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/dollatelier

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@if [ "$${CI:-}" = "true" ]; then JOBS=$(JOBS) HOST_BUILD_DIR=$(BUILD_DIR) ./scripts/cross-test.sh armhf; fi
	@if [ "$${CI:-}" = "true" ]; then ./scripts/sanitize.sh; fi
