#!/usr/bin/env bash
# Builds every test with clang's AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs them all through ctest. Any finding ends the test that met it,
# so the run exits non-zero. Arguments go to ctest (-R <regex> runs some tests only).
#
# The build is optimised a little (-O1) and carries line tables only: reports keep
# file and line, compiles stay quick. Benchmarks are not built. The libraries the
# program links (Qt, HDF5, ...) are not instrumented: ASan still sees what they read
# and write through the C library's functions.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
velmora_clang
./scripts/setup.sh
BUILD_DIR=${VELMORA_SAN_BUILD_DIR:-build-asan}
JOBS=${VELMORA_JOBS:-$(nproc)}
mkdir -p "$BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DVELMORA_SANITIZE=address,undefined \
  -DVELMORA_BUILD_TESTS=ON -DVELMORA_BUILD_BENCH=OFF -DVELMORA_FUZZ=OFF > "$BUILD_DIR/configure.log" 2>&1 \
  || { tail -30 "$BUILD_DIR/configure.log"; exit 1; }

# Set before the build as well: it lists each test executable's tests by running it.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=0:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

cmake --build "$BUILD_DIR" -- -j "$JOBS"

velmora_test_env
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 -j "$JOBS" "$@" || velmora_tests_failed $?
