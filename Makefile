# Front door of the project. `make test` and `make demo` install what they
# need (Debian packages through apt-get), configure, build and run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

# What `make` needs installed is checked once (a stamp in the build folder),
# not on every target; `make deps` checks again.
DEPS_STAMP := $(BUILD)/.deps-installed

.PHONY: all deps build test test-plain test-asan demo bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh
	@mkdir -p $(BUILD) && touch $(DEPS_STAMP)

$(DEPS_STAMP): scripts/install-deps.sh
	@scripts/install-deps.sh
	@mkdir -p $(BUILD) && touch $@

$(BUILD)/CMakeCache.txt: | $(DEPS_STAMP)
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/CMakeCache.txt: | $(DEPS_STAMP)
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DDOSGFX_SANITIZE=ON -DDOSGFX_BENCH=OFF

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Both runs in one recipe, one after the other, so `make -j test` cannot run
# them side by side; it ends with one summary of both.
test: $(BUILD)/CMakeCache.txt $(ASAN_BUILD)/CMakeCache.txt
	@scripts/test-both.sh $(JOBS) plain=$(BUILD) sanitizers=$(ASAN_BUILD) -- $(CTEST_ARGS)

test-plain: $(BUILD)/CMakeCache.txt
	@scripts/test-both.sh $(JOBS) plain=$(BUILD) -- $(CTEST_ARGS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	@scripts/test-both.sh $(JOBS) sanitizers=$(ASAN_BUILD) -- $(CTEST_ARGS)

demo: build
	$(BUILD)/dosgfx view assets/harley.gif --mode 0x101 --shot harley-101h.png

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

fuzz: | $(DEPS_STAMP)
	cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DDOSGFX_FUZZ=ON -DDOSGFX_BENCH=OFF -DDOSGFX_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
