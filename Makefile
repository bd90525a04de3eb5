# make run   - install missing packages, build and start the program
# make test  - install missing packages, build everything with ASan/UBSan (with clang and
#              libFuzzer's coverage when they are there, so the fuzz targets link the
#              tests' objects; otherwise with the default compiler and no fuzzing), compile
#              the benchmarks, fuzz each fuzz target for FUZZ_TEST_SECONDS, run every test
# make fuzz-long - fuzz each target for FUZZ_SECONDS (default an hour each)
# make bench - build and run the benchmarks (optimised, not part of the tests)

JOBS    ?= $(shell nproc)
WERROR  ?= $(if $(CI),ON,OFF)
APP_DIR  = build/app
TEST_DIR = build/test
BENCH_DIR = build/bench
# Seconds each fuzz target runs in make test and in make fuzz-long.
FUZZ_TEST_SECONDS ?= 30
FUZZ_SECONDS ?= 3600

.PHONY: all deps run test bench clean fuzz-long deb install

all: $(APP_DIR)/.built

deps:
	@bash tools/install-deps.sh

run: deps
	cmake -S . -B $(APP_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCG_BUILD_TESTS=OFF -DCG_WERROR=$(WERROR)
	cmake --build $(APP_DIR) -j $(JOBS)
	./$(APP_DIR)/app/curvegleaner $(ARGS)

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DCG_SANITIZE=ON -DCG_WERROR=$(WERROR) \
	  $$(bash tests/fuzz/compilers.sh)
	cmake --build $(TEST_DIR) -j $(JOBS)
	bash tests/fuzz/run.sh $(TEST_DIR) $(JOBS) $(FUZZ_TEST_SECONDS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

fuzz-long: deps
	FUZZ_SEED=0 bash tests/fuzz/run.sh build/fuzz $(JOBS) $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF -DCG_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build

# make deb     - build the Debian package build/deb/curvegleaner_*.deb
# make install - build it and install it with apt-get (as root; `apt remove curvegleaner` removes it)
DEB_DIR = build/deb

deb: deps
	cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF -DCG_WERROR=$(WERROR)
	cmake --build $(DEB_DIR) -j $(JOBS)
	cd $(DEB_DIR) && cpack -G DEB

install: deb
	apt-get install -y --reinstall ./$(DEB_DIR)/$$(cd $(DEB_DIR) && ls -t curvegleaner_*.deb | head -n 1)

# make artwork - rebuild the tool-bar images (ui/icons), the wizard picture (ui/wizard.png) and
#                the application icon (desktop/icons) from their generators in tools/artwork; the results are kept in the repository
ART_DIR = build/artwork

.PHONY: artwork

artwork: deps
	cmake -S . -B $(ART_DIR) -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF -DCG_BUILD_ARTWORK=ON -DCG_WERROR=$(WERROR)
	cmake --build $(ART_DIR) -j $(JOBS) --target cg_make_icons cg_make_wizard cg_make_appicon
	QT_QPA_PLATFORM=offscreen ./$(ART_DIR)/tools/artwork/cg_make_icons ui/icons
	QT_QPA_PLATFORM=offscreen ./$(ART_DIR)/tools/artwork/cg_make_wizard ui/wizard.png
	QT_QPA_PLATFORM=offscreen ./$(ART_DIR)/tools/artwork/cg_make_appicon desktop/icons/hicolor

# make screenshots - redraw the README's pictures of the window (docs/first-use-window.png,
#                    docs/file-menu.png, docs/dates-window.png, docs/plots-window.png,
#                    docs/vectors-window.png) from the real widgets, offscreen
SHOT_DIR = build/screenshots

.PHONY: screenshots

screenshots: deps
	cmake -S . -B $(SHOT_DIR) -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF -DCG_BUILD_SCREENSHOTS=ON -DCG_WERROR=$(WERROR)
	cmake --build $(SHOT_DIR) -j $(JOBS) --target cg_make_screenshots
	QT_QPA_PLATFORM=offscreen ./$(SHOT_DIR)/tools/screenshots/cg_make_screenshots docs
