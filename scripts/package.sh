#!/usr/bin/env bash
# Installs what is needed and builds the Debian package tellavor-desktop
# (a Release build of the program) into <build-dir>/package/; <build-dir> is
# $1, by default build-package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=${1:-build-package}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELLAVOR_TESTS=OFF -DTELLAVOR_BENCH=OFF
rm -rf "$dir/package"
cmake --build "$dir" -j"$(nproc)" --target package
ls "$dir"/package/tellavor-desktop_*.deb
