#!/bin/sh
# Installs the Debian 12 packages the project builds, tests and benchmarks with.
set -eu
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config dpkg-dev file \
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  python3 python3-ezdxf xvfb xauth librecad \
  libdime-dev libdxflib-dev fonts-dejavu-core libssl-dev \
  clang libclang-rt-14-dev llvm qttranslations5-l10n nodejs node-jsdom
# The DWG reader's packages come from the npm registry through its lockfile: Debian's npm,
# unless node came with one of its own.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -qq --no-install-recommends npm
fi
