# Tessaront: make demo | make test | make bench
.PHONY: all deps build build-asan test bench demo clean

PACKAGES := g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
            libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libpng-dev libjpeg-dev \
            zlib1g-dev lib3ds-dev libcal3d12-dev libfreetype-dev fonts-dejavu-core \
            libassimp-dev xvfb xauth xdotool x11-apps imagemagick
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DTESSARONT_SANITIZE=ON -DTESSARONT_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

test: build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	@if [ -x build/bench/tessaront_bench ]; then cd build && bench/tessaront_bench; \
	else echo "No benchmarks are built yet."; fi

demo: build
	@if [ -x build/tessaront-sample ]; then sh tools/run-demo.sh; \
	else echo "The demo is not built yet."; fi

clean:
	rm -rf build build-asan
