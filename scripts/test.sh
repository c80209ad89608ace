#!/usr/bin/env bash
# Installs what is needed, builds everything, and runs every test:
# the C++ tests, the page's tests and the end-to-end tests of the real
# program (ctest), then the C++ tests again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

bash scripts/build.sh build
ctest --test-dir build -j"$jobs" --output-on-failure

bash scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTELLAVOR_SANITIZE=ON \
  -DTELLAVOR_SHELL=OFF -DTELLAVOR_PAGE=OFF -DTELLAVOR_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize -j"$jobs" --output-on-failure -LE 'e2e|page'

# Every fuzz target for 30 seconds, side by side, under ASan and UBSan (clang 16).
JOBS="$jobs" bash fuzz/build.sh build-fuzz 30
