# Front door of the project. `make test` and `make demo` install what they
# need (Debian packages through apt-get), configure, build and run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CTEST_ARGS ?= --output-on-failure -j $(JOBS)
# Seconds each fuzz target runs on its seeds in `make test`.
FUZZ_SECONDS ?= 5
CORPUS_DIR ?= $(abspath ../shared/corpus)

.PHONY: all deps build check-layers corpus-note test test-plain test-asan test-fuzz demo bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOSGFX_CORPUS_DIR=$(CORPUS_DIR)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DDOSGFX_SANITIZE=ON -DDOSGFX_BENCH=OFF \
	    -DDOSGFX_CORPUS_DIR=$(CORPUS_DIR)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DDOSGFX_FUZZ=ON -DDOSGFX_BENCH=OFF -DDOSGFX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: deps check-layers corpus-note test-plain test-asan test-fuzz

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
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest $(CTEST_ARGS)

demo: build
	$(BUILD)/dosgfx view assets/harley.gif --mode 0x101 --shot harley-101h.png

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each fuzz target for $(FUZZ_SECONDS) s, starting from its seeds; what it
# finds goes into a scratch folder of the build, never into fuzz/*/seeds.
test-fuzz: fuzz
	@set -e; for f in $(FUZZ_BUILD)/fuzz_*; do \
	    area=$${f##*/fuzz_}; scratch=$(FUZZ_BUILD)/corpus-$$area; mkdir -p $$scratch; \
	    seeds=; [ -d fuzz/$$area/seeds ] && seeds=fuzz/$$area/seeds; \
	    echo "== $$f ($(FUZZ_SECONDS) s on $${seeds:-no seeds})"; \
	    if ! $$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_BUILD)/ $$scratch $$seeds >$$scratch.log 2>&1; then \
	        tail -n 40 $$scratch.log; echo "$$f found a fault (input saved in $(FUZZ_BUILD)/)"; exit 1; \
	    fi; \
	    grep -E '^Done|^#[0-9]+.*DONE' $$scratch.log | tail -n 1; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
