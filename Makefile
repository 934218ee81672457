# Tessaront: make demo | make test | make bench
.PHONY: all deps deps-demo build build-demo build-asan check test bench demo clean

# What the engine, the sample and its data need.
DEMO_PACKAGES := g++ cmake make pkg-config libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri \
                 libpng-dev libjpeg-dev zlib1g-dev lib3ds-dev libfreetype-dev fonts-dejavu-core \
                 xvfb xauth xdotool imagemagick
# What only the tests and the benchmarks add.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev libcal3d12-dev libassimp-dev x11-apps clang-format
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# install-missing PACKAGES: apt-get only what is not installed yet.
define install-missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi
endef

all: build

deps-demo:
	$(call install-missing,$(DEMO_PACKAGES))

deps:
	$(call install-missing,$(DEMO_PACKAGES) $(TEST_PACKAGES))

build: deps
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

# Only the sample, the libraries it links and its data.
build-demo: deps-demo
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target tessaront-sample sample_data

build-asan: deps
	cmake -S . -B build-asan -DTESSARONT_SANITIZE=ON -DTESSARONT_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

# The house rules: the layering of SDL and OpenGL headers, and the format.
check: deps
	.ci/check-house

test: build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	cd build && bench/tessaront_bench

demo: build-demo
	sh tools/run-demo.sh

clean:
	rm -rf build build-asan
