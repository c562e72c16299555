# Sourced by the build and test scripts: what the tests run in, and the clang they
# are built with under the sanitizers.

# Windows on the offscreen platform, sound through FFmpeg, a private runtime folder.
velmora_test_env() {
  export QT_QPA_PLATFORM=offscreen
  export QT_MEDIA_BACKEND="${QT_MEDIA_BACKEND:-ffmpeg}"
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$(mktemp -d)"
    chmod 700 "$XDG_RUNTIME_DIR"
  fi
}

# Ends a failed test run with the free disk beside it: a test that finds the disk full
# fails on its files' writes.
velmora_tests_failed() {
  echo "Free disk after the failed test run:"
  df -h . "${TMPDIR:-/tmp}" || true
  exit "$1"
}

# Sets CC and CXX to clang 16 (Debian's clang-16) where present: the code base needs
# C++20 lambdas that capture structured bindings, which clang 14 lacks. Its symbolizer
# puts function, file and line into sanitizer reports.
velmora_clang() {
  CC=clang; CXX=clang++
  if command -v clang++-16 > /dev/null; then CC=clang-16; CXX=clang++-16; fi
  if [ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
  fi
}
