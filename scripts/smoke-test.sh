#!/bin/sh
# Runs the installed programs under PREFIX as a user would: the main job on the bundled
# sample, the same on its DWG (read by the installed DWG reader on the system's node), a
# headless ktcad script that uses the module (in English and in German), ktdxf info, and
# every --version.
# usage: scripts/smoke-test.sh PREFIX        (exit 0 when everything works)
set -eu
PREFIX=${1:?usage: smoke-test.sh PREFIX}
BIN=$PREFIX/bin
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "smoke test: $*" >&2; exit 1; }

# Nothing of a build tree or of the user's own set-up may help the installed programs.
unset LD_LIBRARY_PATH KTCAD_MODULE KTCAD_LANG DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export LC_ALL=C KTCAD_SETTINGS="$WORK/ktcad.ini" XDG_RUNTIME_DIR="$WORK"
cp "$PREFIX/share/ktstandards/samples/"*.dxf "$PREFIX/share/ktstandards/samples/"*.dwg "$WORK/"
cd "$WORK"

for program in ktcad ktstandards ktdxf; do
  "$BIN/$program" --version >version.txt 2>&1 || fail "$program --version failed"
  grep -q "[0-9]\.[0-9]" version.txt || fail "$program --version printed no version"
done

status=0
"$BIN/ktstandards" check office-drawing.dxf >report.txt 2>errors.txt || status=$?
[ "$status" = 1 ] || fail "ktstandards check: status $status, not 1: $(cat errors.txt)"
grep -qx '1 drawing: 4 violations, 0 ignored, 4 left' report.txt ||
  fail "ktstandards check: unexpected report: $(cat report.txt errors.txt)"

# The sample as R2000 DWG: associated with the standards file beside it, its layer TEXT
# marked as ignored; checked, never fixed.
status=0
"$BIN/ktstandards" check office-drawing-marked.dwg >report-dwg.txt 2>errors.txt || status=$?
[ "$status" = 1 ] || fail "ktstandards check of a DWG: status $status, not 1: $(cat errors.txt)"
grep -qx '1 drawing: 5 violations, 1 ignored, 4 left' report-dwg.txt ||
  fail "ktstandards check of a DWG: unexpected report: $(cat report-dwg.txt errors.txt)"
status=0
"$BIN/ktstandards" fix office-drawing-marked.dwg >/dev/null 2>errors.txt || status=$?
[ "$status" = 2 ] && grep -q 'save it as DXF' errors.txt ||
  fail "ktstandards fix of a DWG: status $status: $(cat errors.txt)"
[ ! -e office-drawing-marked.fixed.dxf ] || fail "ktstandards fix of a DWG wrote a file"
"$BIN/ktdxf" info office-drawing-marked.dwg >info-dwg.txt || fail "ktdxf info of a DWG failed"
grep -qx 'version: AC1015' info-dwg.txt || fail "ktdxf info of a DWG: $(cat info-dwg.txt)"

# VERIFYSTANDARDS exists only when the module is loaded; the script run closes its dialog.
printf '%s\n' '-LAYER N "Site Plan" C red "Site Plan"' '' VERIFYSTANDARDS 'SAVEAS checked.dxf' \
  >job.scr
"$BIN/ktcad" --script job.scr office-drawing.dxf 2>ktcad.txt ||
  fail "ktcad --script failed: $(cat ktcad.txt)"
grep -q '"Verify Standards" was closed' ktcad.txt ||
  fail "ktcad did not run the module's verification: $(cat ktcad.txt)"

# The installed German translation is found and used.
KTCAD_LANG=de "$BIN/ktcad" --script job.scr office-drawing.dxf 2>ktcad-de.txt ||
  fail "ktcad --script in German failed: $(cat ktcad-de.txt)"
grep -q 'Standards überprüfen' ktcad-de.txt ||
  fail "ktcad did not speak German with KTCAD_LANG=de: $(cat ktcad-de.txt)"

[ -f "$PREFIX/share/ktstandards/help/verifying-drawings.md" ] || fail "the help pages are missing"

# The sample has seven layers; the script added one.
# The sample has seven layers; the script added one.
"$BIN/ktdxf" info checked.dxf >info.txt || fail "ktdxf info failed"
grep -qx 'layers: 8' info.txt || fail "ktdxf info: the saved drawing lacks its new layer"
echo "smoke test of $PREFIX passed"
