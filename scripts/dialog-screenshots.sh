#!/bin/sh
# Renders the verification dialogs into docs/images (or docs/images/LANGUAGE, in that
# language) under a virtual display.
# Usage: scripts/dialog-screenshots.sh [BUILD_DIR] [LANGUAGE]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
LANGUAGE=${2:-}
cmake --build "$BUILD" --target kt_dialog_screenshots KtTranslations
if [ -n "$LANGUAGE" ]; then
  KTCAD_LANG=$LANGUAGE xvfb-run -a "$BUILD/bin/kt_dialog_screenshots" "docs/images/$LANGUAGE"
else
  KTCAD_LANG=C xvfb-run -a "$BUILD/bin/kt_dialog_screenshots" docs/images
fi
