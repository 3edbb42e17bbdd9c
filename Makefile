# `make test`, `make demo` and `make run` set up a fresh Debian 12 machine
# themselves: they install what is missing, configure, build and run.
BUILD ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
PACKAGES := cmake g++ make pkg-config qt6-base-dev libgl-dev libssl-dev libbenchmark-dev \
            rsync hyperfine time dbus-daemon fonts-dejavu-core
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: deps configure build test demo run bench clean

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)/src/cli/quorvel-cli

# The desktop program, in a window of the running desktop session.
run: build
	$(BUILD)/src/desktop/Quorvel

# rmlint is only a yardstick for the benchmarks.
bench: build
	@$(MAKE) deps PACKAGES=rmlint
	bash bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
