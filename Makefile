# Front door of the project. `make test` and `make demo` install what they
# need (Debian packages through apt-get), configure, build and run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_PLAIN_BUILD ?= build-fuzz-plain
JOBS       ?= $(shell nproc)
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CTEST_ARGS ?= --output-on-failure -j $(JOBS)
# Seconds each fuzz target runs on its seeds in `make test`.
FUZZ_SECONDS ?= 5
CORPUS_DIR ?= $(abspath ../shared/corpus)

# What `make` needs installed is checked once (a stamp in the build folder),
# not on every target; `make deps` checks again. `make demo` needs only what
# the program needs; every other target needs the test and benchmark tools
# too (and once they are in, the demo's needs are met as well).
DEMO_GOALS := demo install
ifeq ($(filter-out $(DEMO_GOALS),$(or $(MAKECMDGOALS),all)),)
DEPS_KIND := program
DEPS_STAMP := $(if $(wildcard $(BUILD)/.deps-all),$(BUILD)/.deps-all,$(BUILD)/.deps-program)
else
DEPS_KIND := all
DEPS_STAMP := $(BUILD)/.deps-all
endif

deps:
	@scripts/install-deps.sh $(DEPS_KIND)
	@mkdir -p $(BUILD) && touch $(DEPS_STAMP)

$(DEPS_STAMP): scripts/install-deps.sh
	@scripts/install-deps.sh $(DEPS_KIND)
	@mkdir -p $(BUILD) && touch $@

$(BUILD)/CMakeCache.txt: | $(DEPS_STAMP)
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOSGFX_CORPUS_DIR=$(CORPUS_DIR)

$(ASAN_BUILD)/CMakeCache.txt: | $(DEPS_STAMP)
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DDOSGFX_SANITIZE=ON -DDOSGFX_BENCH=OFF \
	    -DDOSGFX_CORPUS_DIR=$(CORPUS_DIR)

$(FUZZ_BUILD)/CMakeCache.txt: | $(DEPS_STAMP)
	cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DDOSGFX_FUZZ=ON -DDOSGFX_BENCH=OFF -DDOSGFX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DDOSGFX_CORPUS_DIR=$(CORPUS_DIR)

# The fuzz targets that need the code as the optimised build runs it (the GIF
# decoder's two loop forms compared): libFuzzer without sanitizers.
$(FUZZ_PLAIN_BUILD)/CMakeCache.txt: | $(DEPS_STAMP)
	cmake -S . -B $(FUZZ_PLAIN_BUILD) $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DDOSGFX_FUZZ_PLAIN=ON -DDOSGFX_BENCH=OFF -DDOSGFX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DDOSGFX_CORPUS_DIR=$(CORPUS_DIR)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The layer check and the corpus note first; the fuzz targets a few seconds
# each on their seeds; then both test runs in one recipe, one after the
# other, so `make -j test` cannot run them side by side; it ends with one
# summary of both.
# Warnings are errors here (and so in CI), not in a user's build.
test: check-layers corpus-note $(BUILD)/CMakeCache.txt $(ASAN_BUILD)/CMakeCache.txt $(FUZZ_BUILD)/CMakeCache.txt \
      $(FUZZ_PLAIN_BUILD)/CMakeCache.txt release-check
	@for b in $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(FUZZ_PLAIN_BUILD); do cmake -S . -B $$b -DDOSGFX_WERROR=ON >/dev/null; done
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@scripts/fuzz-seeds.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
	cmake --build $(FUZZ_PLAIN_BUILD) -j $(JOBS)
	@scripts/fuzz-seeds.sh $(FUZZ_PLAIN_BUILD) $(FUZZ_SECONDS)
	@scripts/test-both.sh $(JOBS) plain=$(BUILD) sanitizers=$(ASAN_BUILD) -- $(CTEST_ARGS)

# The build a packager makes (Release, default options) with warnings as
# errors, installed into a staging folder, and the installed demonstration
# run from another folder; the front ends compiled as without SDL2 too.
# Built, not run: the tests run in the other builds.
RELEASE_BUILD ?= build-release
release-check: | $(DEPS_STAMP)
	cmake -S . -B $(RELEASE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DDOSGFX_WERROR=ON
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target dosgfx_app_without_sdl2
	@scripts/check-install.sh $(RELEASE_BUILD)

# Installs the program, its picture and its manual page under PREFIX (and
# DESTDIR, for a staging folder).
PREFIX ?= /usr/local
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target dosgfx
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# No include points up a layer (see the script for the rules).
check-layers:
	@scripts/check-layers.sh

# Says in the CI log whether the corpus tests ran or were skipped.
corpus-note:
	@if [ -f "$(CORPUS_DIR)/gif/MANIFEST.tsv" ]; then \
	    echo "corpus: present in $(CORPUS_DIR) ($$(find "$(CORPUS_DIR)" -type f | wc -l) files); the corpus tests run"; \
	else \
	    echo "corpus: NOT present in $(CORPUS_DIR); the corpus tests are skipped"; \
	fi

test-plain: $(BUILD)/CMakeCache.txt
	@scripts/test-both.sh $(JOBS) plain=$(BUILD) -- $(CTEST_ARGS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	@scripts/test-both.sh $(JOBS) sanitizers=$(ASAN_BUILD) -- $(CTEST_ARGS)

# Only the program the demonstration needs (no tests, no benchmarks); its
# screens at every wait for a key go to demo-shots/ as PNGs.
demo: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target dosgfx
	$(BUILD)/dosgfx demo --shots demo-shots

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

fuzz: $(FUZZ_BUILD)/CMakeCache.txt $(FUZZ_PLAIN_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cmake --build $(FUZZ_PLAIN_BUILD) -j $(JOBS)

# Each fuzz target for $(FUZZ_SECONDS) s, starting from its seeds.
test-fuzz: fuzz
	@scripts/fuzz-seeds.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
	@scripts/fuzz-seeds.sh $(FUZZ_PLAIN_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(FUZZ_PLAIN_BUILD)
