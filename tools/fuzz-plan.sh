#!/usr/bin/env bash
# Builds the forest-plan reader's libFuzzer target (tests/fuzz/plan_fuzz.cpp)
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for
# a bounded time on the test fixtures.
#   tools/fuzz-plan.sh [SECONDS] [BUILD_DIR]      (defaults: 60, build/fuzz-plan)
# The corpus grows in BUILD_DIR/corpus; a crashing input is left in BUILD_DIR.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
TIME=${1:-60}
OUT=${2:-$ROOT/build/fuzz-plan}

source "$ROOT/tools/setup.sh"
PACKAGES=(clang libclang-rt-14-dev pkg-config qt6-base-dev libsqlite3-dev libproj-dev libgeos-dev)
install_missing

mkdir -p "$OUT/corpus" "$OUT/seeds"
cp "$ROOT"/tests/core/fixtures/plan/*.xml "$OUT/seeds/"
# The names the reader looks for, so that mutations reach its levels.
cat > "$OUT/plan.dict" <<'DICT'
"<?xml version=\"1.0\" encoding=\"windows-1250\"?>"
"<DATAISLH>"
"</DATAISLH>"
"<LHC LHC_KOD=\"1\" LHC_NAZ=\"\">"
"</LHC>"
"<ODD ODD=\"1\">"
"</ODD>"
"<DIL DIL=\"a\">"
"</DIL>"
"<POR POR=\"1\">"
"</POR>"
"<PSK PSK=\"1a1\">"
"</PSK>"
"<ETZ ETAZ=\"1\">"
"</ETZ>"
"<DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"1.5\"/>"
"xmlns:p=\"urn:p\""
"<!DOCTYPE DATAISLH [<!ENTITY e \"x\">]>"
"&e;"
"<![CDATA["
DICT

# shellcheck disable=SC2046
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$ROOT/src/core" -DKMENAK_SCHEMA_SQL="\"$ROOT/resources/schema/kmenak.sql\"" \
  $(pkg-config --cflags Qt6Core sqlite3 proj geos) \
  "$ROOT/tests/fuzz/plan_fuzz.cpp" "$ROOT/src/core/reports/lhpimport.cpp" "$ROOT/src/core/data/sqlite.cpp" \
  "$ROOT/src/core/base/error.cpp" "$ROOT/src/core/base/inputfile.cpp" "$ROOT/src/core/eudr/plotmap.cpp" \
  "$ROOT/src/core/eudr/plotshape.cpp" "$ROOT/src/core/eudr/sjtsk.cpp" \
  $(pkg-config --libs Qt6Core sqlite3 proj) $(geos-config --clibs) -o "$OUT/plan_fuzz"

cd "$OUT"
./plan_fuzz -max_total_time="$TIME" -timeout=10 -rss_limit_mb=2048 -dict="$OUT/plan.dict" \
  -artifact_prefix="$OUT/" corpus seeds
