#!/usr/bin/env bash
# Builds the workbook layer's libFuzzer target (tests/fuzz/workbook_fuzz.cpp)
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for
# a bounded time on the test fixtures.
#   tools/fuzz-workbook.sh [SECONDS] [BUILD_DIR]      (defaults: 60, build/fuzz)
# The corpus grows in BUILD_DIR/corpus; a crashing input is left in BUILD_DIR.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
TIME=${1:-60}
OUT=${2:-$ROOT/build/fuzz}

source "$ROOT/tools/setup.sh"
PACKAGES=(clang libclang-rt-14-dev pkg-config qt6-base-dev libgsf-1-dev)
install_missing

mkdir -p "$OUT/corpus" "$OUT/seeds"
cp "$ROOT"/tests/core/fixtures/*.xls "$OUT/seeds/"

SOURCES=("$ROOT"/src/core/workbook/{biffrecords,cellformats,formula,olefile,stringtable,workbook,worksheet}.cpp)
# shellcheck disable=SC2046
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$ROOT/src/core" $(pkg-config --cflags Qt6Core libgsf-1) \
  "$ROOT/tests/fuzz/workbook_fuzz.cpp" "${SOURCES[@]}" \
  $(pkg-config --libs Qt6Core libgsf-1) -o "$OUT/workbook_fuzz"

cd "$OUT"
# libgsf 1.14.50 leaks a few directory entries of some damaged compound files
# inside gsf_infile_msole_new; those leaks are its own. GLib has no frame
# pointers, so only the slow unwinder sees libgsf in their stacks.
echo "leak:libgsf-1.so" > lsan.supp
# libgsf also reports damaged files through GLib's log; the target itself
# decides what is a failure.
ASAN_OPTIONS=fast_unwind_on_malloc=0 LSAN_OPTIONS=suppressions=lsan.supp ./workbook_fuzz -max_total_time="$TIME" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$OUT/" corpus seeds 2> >(grep -v -e 'CRITICAL' -e '^$' >&2)
