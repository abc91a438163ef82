#!/usr/bin/env bash
# Configures and builds Kelvaro into build/ (or $KELVARO_BUILD_DIR).
# Extra arguments go to cmake's configure step (e.g. -DKELVARO_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KELVARO_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
