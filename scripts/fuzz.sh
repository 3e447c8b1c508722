#!/bin/sh
# Builds the fuzz targets (clang, with the sanitizers) and runs each on seeds from tests/data.
#   scripts/fuzz.sh [SECONDS [WORKERS]]  each target SECONDS long (default 60) in WORKERS
#                                        processes (default 1); the corpus grows in
#                                        $BUILD/fuzz-corpus and is kept between runs
#   scripts/fuzz.sh --smoke              the bounded run CI makes: every seed, then a fixed
#                                        number of mutations from a fixed random seed
# An input that breaks a target is written to $BUILD/fuzz-findings/TARGET/; minimize it
# (TARGET -minimize_crash=1 FILE) and keep it under tests/data/fuzz/, where a test replays it.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-fuzz}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKT_FUZZ=ON -DKT_BUILD_APP=OFF -DKT_BUILD_TESTS=OFF \
  -DKT_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}"

seeds="$BUILD/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds/dxf" "$seeds/lin"
find tests/data data -name '*.dxf' -exec cp {} "$seeds/dxf/" \;
find tests/data data -name '*.lin' -exec cp {} "$seeds/lin/" \;
if [ -d tests/data/fuzz ]; then
  find tests/data/fuzz/lin -type f -exec cp {} "$seeds/lin/" \;
  find tests/data/fuzz/reader tests/data/fuzz/checkfix -type f -exec cp {} "$seeds/dxf/" \;
fi

# Drawings of a few kilobytes cover every structure; longer inputs only run slower.
common="-max_len=65536 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1"
status=0
for target in DxfReader CheckFix LinReader; do
  kind=dxf
  dict="-dict=fuzz/dxf.dict"
  [ "$target" = LinReader ] && kind=lin && dict=
  findings="$BUILD/fuzz-findings/$target"
  mkdir -p "$findings"
  if [ "${1:-}" = "--smoke" ]; then
    scratch="$BUILD/fuzz-smoke/$target"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    "$BUILD/bin/kt_fuzz_$target" $common $dict -seed=1 -runs=3000 -artifact_prefix="$findings/" \
      "$scratch" "$seeds/$kind" || status=1
    continue
  fi
  corpus="$BUILD/fuzz-corpus/$target"
  mkdir -p "$corpus"
  workers=${2:-1}
  "$BUILD/bin/kt_fuzz_$target" $common $dict -max_total_time="${1:-60}" -jobs="$workers" \
    -workers="$workers" -artifact_prefix="$findings/" "$corpus" "$seeds/$kind" || status=1
done
exit $status
