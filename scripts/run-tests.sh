#!/bin/sh
# Builds everything and runs every test; fails when a test fails.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-}
# JOBS caps the parallelism where several builds share one machine.
JOBS=${JOBS:-$(nproc)}
cmake --build "$BUILD" -j "$JOBS"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
