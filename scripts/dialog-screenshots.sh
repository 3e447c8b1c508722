#!/bin/sh
# Renders the verification dialogs into docs/images under a virtual display.
# Usage: scripts/dialog-screenshots.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" --target kt_dialog_screenshots
xvfb-run -a "$BUILD/bin/kt_dialog_screenshots" docs/images
