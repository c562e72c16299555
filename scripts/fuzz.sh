#!/usr/bin/env bash
# Builds the libFuzzer targets of the file readers with clang in build-fuzz and runs
# each from a small seed corpus. By default every target runs a fixed number of
# inputs from a fixed seed, so a commit's run is the same on every machine and a
# failure is found again by running this script (about ten seconds a target here).
# FUZZ_SECONDS=N explores instead: N seconds a target from a fresh random seed.
# Exits non-zero when a target finds a crash, a leak, a time-out or an allocation
# above the limit.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
velmora_clang
JOBS=${FUZZ_BUILD_JOBS:-4}
SAN="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
mkdir -p build-fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DVELMORA_FUZZ=ON -DVELMORA_SHARED_LIBS=OFF -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF > build-fuzz/configure.log 2>&1 \
  || { tail -30 build-fuzz/configure.log; exit 1; }
TARGETS=(fuzz_tdms fuzz_xdat fuzz_abf fuzz_spe fuzz_dat fuzz_npy fuzz_excel fuzz_xls fuzz_text fuzz_vlm fuzz_stores)
# Inputs a target runs in a repeatable run: what it gets through in about ten seconds.
declare -A RUNS=([fuzz_tdms]=20000 [fuzz_xdat]=20000 [fuzz_abf]=25000 [fuzz_spe]=12000 [fuzz_dat]=22000
                 [fuzz_npy]=90000 [fuzz_excel]=55000 [fuzz_xls]=65000 [fuzz_text]=32000 [fuzz_vlm]=150000
                 [fuzz_stores]=400)
cmake --build build-fuzz --target "${TARGETS[@]}" make_fuzz_seeds -j "$JOBS"
CORPUS=build-fuzz/corpus
build-fuzz/fuzz/make_fuzz_seeds "$CORPUS"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export QT_QPA_PLATFORM=offscreen
# Qt seeds its hashes at random; fixed, a run takes the same paths each time.
export QT_HASH_SEED=0
# So do the addresses the system hands out: the fuzzer also takes the values of the
# comparisons it watches into its mutations, pointers among them, so with addresses
# laid out at random two runs of the same inputs went different ways (one in seconds,
# one in minutes). A repeatable run lays them out the same way each time.
same_addresses=()
if [ -z "${FUZZ_SECONDS:-}" ] && setarch "$(uname -m)" -R true 2> /dev/null; then
  same_addresses=(setarch "$(uname -m)" -R)
fi
status=0
for t in "${TARGETS[@]}"; do
  mkdir -p "$CORPUS/$t" "build-fuzz/artifacts/$t"
  if [ -n "${FUZZ_SECONDS:-}" ]; then
    bound=(-max_total_time="$FUZZ_SECONDS")
    echo "== $t (${FUZZ_SECONDS}s)"
  else
    bound=(-seed=1 -runs="${RUNS[$t]}")
    echo "== $t (${RUNS[$t]} inputs)"
  fi
  # HDF5 loses a few bytes of the metadata it fails to decode in a damaged store. It
  # also takes the sizes of its metadata from the file and calls malloc with them,
  # handling a null answer as a damaged file: malloc answers null for a size no one can
  # have, as it does outside the sanitizer (C++ allocations still stop the run).
  lsan=""
  asan="$ASAN_OPTIONS"
  if [ "$t" = fuzz_stores ]; then
    lsan="suppressions=$PWD/fuzz/lsan_stores.supp"
    asan="$ASAN_OPTIONS:allocator_may_return_null=1"
  fi
  if ! ASAN_OPTIONS="$asan" LSAN_OPTIONS="$lsan" "${same_addresses[@]}" build-fuzz/fuzz/"$t" "${bound[@]}" -timeout=10 -rss_limit_mb=2048 \
       -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t/" \
       "$CORPUS/$t" > "build-fuzz/$t.log" 2>&1; then
    echo "   FAILED: see build-fuzz/$t.log"; tail -40 "build-fuzz/$t.log"; status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "build-fuzz/$t.log" | tail -2
  fi
done
exit $status
