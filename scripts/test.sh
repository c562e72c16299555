#!/usr/bin/env bash
# Installs what Velmora needs, builds it and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
./scripts/setup.sh
./scripts/build.sh
velmora_test_env
cd "${VELMORA_BUILD_DIR:-build}"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@" || velmora_tests_failed $?
