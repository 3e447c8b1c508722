#!/bin/sh
# Builds the Debian package, installs it with apt-get as an office would, and runs the smoke
# test on the installed programs. Changes the machine: meant for CI (and root or sudo).
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
rm -f "$BUILD"/ktstandards_*.deb
cmake --build "$BUILD" --target package
# apt-get wants a path, not a bare name, to install a file rather than a package by name.
(cd "$BUILD" && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq ./ktstandards_*.deb)
scripts/smoke-test.sh /usr
