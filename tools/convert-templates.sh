#!/bin/sh
# Converts the workbook templates (resources/templates/*.fods) to Excel 97-2003
# files beside them with LibreOffice headless. Run from anywhere; needs soffice
# (Debian: libreoffice-calc-nogui). The .xls files are committed and embedded.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=$ROOT/resources/templates
PROFILE=${KMENAK_LO_PROFILE:-/tmp/kmenak-lo-profile}

command -v soffice >/dev/null 2>&1 || {
  echo "soffice not found; install libreoffice-calc-nogui" >&2
  exit 1
}

cd "$ROOT"
for f in "$DIR"/*.fods; do rm -f "${f%.fods}.xls"; done
soffice --headless -env:UserInstallation=file://"$PROFILE" \
  --convert-to xls:"MS Excel 97" --outdir resources/templates resources/templates/*.fods

for f in "$DIR"/*.fods; do
  x=${f%.fods}.xls
  [ -s "$x" ] || { echo "conversion failed: $f" >&2; exit 1; }
done
