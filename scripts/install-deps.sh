#!/bin/sh
# Installs the Debian 12 packages the project builds, tests and benchmarks with.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config dpkg-dev file
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 python3-ezdxf xvfb xauth librecad
  libdime-dev libdxflib-dev fonts-dejavu-core libssl-dev
  clang libclang-rt-14-dev llvm qttranslations5-l10n nodejs node-jsdom"
# The DWG reader's packages come from the npm registry through its lockfile: Debian's npm,
# unless node came with one of its own.
if ! command -v npm >/dev/null 2>&1; then PACKAGES="$PACKAGES npm"; fi

# With everything in place there is nothing to do: a user without sudo (the packages put
# there by whoever runs the machine) goes on to the build as root does.
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f '${Status}\n' "$p" 2>/dev/null | grep -q ' installed$' || missing="$missing $p"
done
if [ -z "$missing" ]; then
  echo "install-deps: every package is installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: missing packages:$missing" >&2
    echo "install-deps: run this script as root, or install sudo, to install them" >&2
    exit 1
  fi
  SUDO=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086 # the missing packages, one word each
$SUDO apt-get install -y -qq --no-install-recommends $missing
