#!/bin/sh
# Takes ktcad's pictures for docs/images under Xvfb: the main window with the sample drawing,
# the three pages of the standards configuration (one associated file found, one missing),
# and the sample's plan before and after a fix.
# Usage: BUILD_DIR=build scripts/screenshots.sh [output folder]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$ROOT/${BUILD_DIR:-build}" && pwd)
OUT=$(mkdir -p "${1:-$ROOT/docs/images}" && cd "${1:-$ROOT/docs/images}" && pwd)
# A fixed folder, so that the paths in the pictures read well.
WORK=${TMPDIR:-/tmp}/ktcad-screenshots/office
rm -rf "$WORK"
mkdir -p "$WORK"
trap 'rm -rf "${TMPDIR:-/tmp}/ktcad-screenshots"' EXIT
cp "$ROOT/data/samples/office-drawing.dxf" "$WORK/office-plan.dxf"
cp "$ROOT/data/samples/office-standards.dxf" "$WORK/office-standards.dws"
cp "$ROOT/data/samples/office-standards.dxf" "$WORK/old-standards.dws"
cat > "$WORK/prepare.scr" <<'SCRIPT'
; two layers the standards do not know, and two standards files
-LAYER N "Site Plan,E-POWR" C red "Site Plan" LW 0.35 E-POWR

-DWGSTANDARDS Clear Add office-standards.dws Add old-standards.dws

QSAVE
SCRIPT
export KTCAD_SETTINGS="$WORK/settings.ini"
printf '[Standards]\nPreferredFile=%s\n' "$WORK/office-standards.dws" > "$KTCAD_SETTINGS"
cd "$WORK"
"$BUILD/bin/ktcad" --script prepare.scr office-plan.dxf
# The second file goes missing: its entry shows the mark of a file that cannot be found.
rm "$WORK/old-standards.dws"
printf -- '-DWGSTANDARDS List\n\n' > "$WORK/show.scr"
xvfb-run -a -s "-screen 0 1280x900x24" \
  "$BUILD/bin/ktcad" --script show.scr --screenshots "$OUT" office-plan.dxf
# The plan as ktcad draws it before and after the batch checker fixed its layers.
mkdir -p "$WORK/fix"
cp "$ROOT/data/samples/office-drawing.dxf" "$ROOT/data/samples/office-standards.dxf" "$WORK/fix/"
cd "$WORK/fix"
# Status 1: the TEXT layer has no recommended fix and stays.
"$BUILD/bin/ktstandards" fix office-drawing.dxf >/dev/null || [ $? -eq 1 ]
printf '\n' > show.scr
for state in before after; do
  drawing=office-drawing.dxf
  [ $state = after ] && drawing=office-drawing.fixed.dxf
  xvfb-run -a -s "-screen 0 1280x900x24" \
    "$BUILD/bin/ktcad" --script show.scr --screenshots "$WORK/fix/$state" $drawing
  cp "$WORK/fix/$state/ktcad-main-window.png" "$OUT/ktcad-drawing-$state-fix.png"
done
echo "pictures in $OUT"
