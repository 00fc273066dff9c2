# The front door. Each target installs what this machine lacks first.
.PHONY: deps build test demo fuzz bench clean
BUILD := build

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD)/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/win64 -j2
	cmake -S . -B $(BUILD)/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/win32 -j2

# A fresh sandboxed prefix for every test run (made once, shared by all tests).
test: build
	rm -rf $(BUILD)/wineprefix $(BUILD)/wineprefix.lock
	scripts/wine-prefix.sh $(BUILD)/wineprefix
	cd $(BUILD)/win64 && ctest --output-on-failure -j2; status=$$?; \
	  ../../scripts/wine-stop.sh ../wineprefix; exit $$status

# Uninst.exe on a planted installation in a fresh sandboxed prefix (build/demoprefix);
# DEMO_ARGS=/y passes its switch, INTERACTIVE=1 (with DISPLAY) leaves its boxes to you.
demo: build
	DEMO_ARGS="$(DEMO_ARGS)" INTERACTIVE="$(INTERACTIVE)" scripts/demo.sh $(BUILD)/win64

# Figures, never a pass or fail: removal against Wine's own tools and a native rm -rf,
# in a sandboxed prefix of its own (build/benchprefix).
bench: build
	BENCH_WRITE=$(BENCH_WRITE) bench/run.sh $(BUILD)/win64

# Fuzzes the portable helpers natively with clang's libFuzzer, FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 60
fuzz:
	@dpkg-query -W -f='$${Status}' clang 2>/dev/null | grep -q "install ok installed" || scripts/deps.sh clang
	fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
