# The front door. Each target installs what this machine lacks first.
.PHONY: deps build test demo release fuzz bench clean
BUILD := build
# A build folder's toolchain, given on its first configure only: CMake keeps it
# in the folder's cache, and warns on every later configure that a
# CMAKE_TOOLCHAIN_FILE given again went unused. $(call toolchain,FOLDER,FILE)
toolchain = $(if $(shell grep -s '^CMAKE_TOOLCHAIN_FILE:' $(1)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=$(2))

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD)/win64 $(call toolchain,$(BUILD)/win64,cmake/toolchain-x86_64.cmake) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/win64 -j2
	cmake -S . -B $(BUILD)/win32 $(call toolchain,$(BUILD)/win32,cmake/toolchain-i686.cmake) -DCMAKE_BUILD_TYPE=Release \
	  -DUNINST_WIN64_BUILD=$(abspath $(BUILD)/win64)
	cmake --build $(BUILD)/win32 -j2

# Every test of both builds, each in a fresh sandboxed prefix of its own, in one
# CTest run whose test names start with their build; the 32-bit build's as
# scripts/win32-mode says it runs here (docs/development.md#machines-that-run-no-32-bit-programs;
# REQUIRE_WIN32=1 makes "not at all" a failure).
test: build
	REQUIRE_WIN32="$(REQUIRE_WIN32)" scripts/test.sh $(BUILD)

# Uninst.exe on a planted installation in a fresh sandboxed prefix (build/demoprefix):
# the shipped 32-bit program as scripts/win32-mode says it runs here, else the
# 64-bit build (scripts/demo-run.sh). DEMO_ARCH=win64 or win32 chooses,
# DEMO_ARGS=/y passes its switch, INTERACTIVE=1 (with DISPLAY) leaves its boxes to you.
DEMO_ARCH ?=
demo: build
	@DEMO_ARCH="$(DEMO_ARCH)" DEMO_ARGS="$(DEMO_ARGS)" INTERACTIVE="$(INTERACTIVE)" scripts/demo-run.sh $(BUILD)

# dist/Uninst.exe (the 32-bit program), its symbols dist/Uninst.dbg and dist/SHA256SUMS, built twice in two
# folders and checked to be byte-identical; signed with Authenticode when
# SIGN_PFX=file.pfx is given, its password read from the file SIGN_PASS_FILE
# names (optional: SIGN_TIMESTAMP_URL, an RFC 3161 time-stamp server).
release: deps
	SIGN_PFX="$(SIGN_PFX)" SIGN_PASS_FILE="$(SIGN_PASS_FILE)" SIGN_TIMESTAMP_URL="$(SIGN_TIMESTAMP_URL)" \
	  RELEASE_WORK=$(BUILD)/release scripts/release.sh dist

# Figures, never a pass or fail: removal against Wine's own tools and a native rm -rf,
# in a sandboxed prefix of its own (build/benchprefix).
BENCH_ARCH ?= win64
bench: build
	BENCH_WRITE=$(BENCH_WRITE) bench/run.sh $(BUILD)/$(BENCH_ARCH)

# Fuzzes the portable helpers natively with clang's libFuzzer, FUZZ_SECONDS per target,
# or FUZZ_RUNS executions per target when given; FUZZ_TARGETS chooses targets (all by default).
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 0
FUZZ_TARGETS ?=
# clang's libFuzzer runtime is a package of its own, which clang's packages only recommend.
FUZZ_DEPS := clang libclang-rt-dev
fuzz:
	@dpkg-query -W -f='$${Status}\n' $(FUZZ_DEPS) 2>/dev/null | grep -c "install ok installed" | grep -qx $(words $(FUZZ_DEPS)) || \
	  scripts/deps.sh $(FUZZ_DEPS)
	fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_RUNS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)
