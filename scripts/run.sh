#!/usr/bin/env bash
# Installs what Velmora needs, builds it and starts it. Arguments go to the program
# (for example the path of a project file ending ".vlm").
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
exec "${VELMORA_BUILD_DIR:-build}/bin/velmora" "$@"
