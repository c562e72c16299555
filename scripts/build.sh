#!/usr/bin/env bash
# Configures (once) and builds Velmora in build/ with Ninja and ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VELMORA_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${VELMORA_BUILD_TYPE:-RelWithDebInfo}" \
    -DVELMORA_DEBUG_INFO="${VELMORA_DEBUG_INFO:-ON}"
fi
cmake --build "$BUILD_DIR" -- ${VELMORA_JOBS:+-j "$VELMORA_JOBS"}
