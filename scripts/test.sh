#!/usr/bin/env bash
# Sets up, checks the sources' format, builds everything and runs the whole test suite. GUI
# tests use Qt's offscreen platform; the end-to-end tests start their own virtual X display.
# KELVARO_SANITIZE=1 builds and tests with AddressSanitizer and UBSan in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The sources keep the one format of .clang-format; any drift fails the test command.
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
    echo "Sources are not formatted: run clang-format -i on the files named above." >&2
    exit 1
fi
if [ "${KELVARO_SANITIZE:-0}" = 1 ]; then
    export KELVARO_BUILD_DIR="${KELVARO_BUILD_DIR:-build-asan}"
    export CMAKE_BUILD_TYPE=Debug
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    scripts/build.sh -DKELVARO_TESTS=ON -DKELVARO_SANITIZE=ON
else
    scripts/build.sh -DKELVARO_TESTS=ON -DKELVARO_SANITIZE=OFF
fi
BUILD_DIR="${KELVARO_BUILD_DIR:-build}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
