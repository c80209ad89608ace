#!/usr/bin/env bash
# Installs what is needed, builds everything, and runs every test: the C++
# tests, the page's tests, the install-tree check and the end-to-end tests of
# the real program, built and installed (ctest); the C++ tests again in a
# Release build and under ASan and UBSan; and builds the Debian package and
# shows its control data and contents. Warnings are errors in all three builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# The main build (the default build type) with everything in it.
bash scripts/build.sh build -DTELLAVOR_WERROR=ON

# Its tests, then the Debian package made from it (stripped by CPack), run
# while the other two builds compile: the end-to-end tests spend their time in
# the program under Xvfb and the package in one xz process.
main_log=build/test-main.log
package_log=build/test-package.log
rm -rf build/package "$main_log" "$package_log"
(
  ctest --test-dir build -j"$jobs" --output-on-failure > "$main_log" 2>&1
  {
    cmake --build build --target package
    deb=$(ls build/package/tellavor-desktop_*.deb)
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb"
  } > "$package_log" 2>&1
) &
main_tests=$!
trap 'kill "$main_tests" 2>/dev/null || true' EXIT

# The optimiser's build (-O3): the C++ tests, no page, no end-to-end tests.
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DTELLAVOR_WERROR=ON \
  -DTELLAVOR_PAGE=OFF -DTELLAVOR_BENCH=OFF
ctest --test-dir build-release -j"$jobs" --output-on-failure -LE 'e2e|page|install'

bash scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTELLAVOR_SANITIZE=ON -DTELLAVOR_WERROR=ON \
  -DTELLAVOR_SHELL=OFF -DTELLAVOR_PAGE=OFF -DTELLAVOR_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize -j"$jobs" --output-on-failure -LE 'e2e|page|install'

# Every fuzz target for 30 seconds, side by side, under ASan and UBSan (clang 16).
JOBS="$jobs" bash fuzz/build.sh build-fuzz 30

main_status=0
wait "$main_tests" || main_status=$?
trap - EXIT
# The package first, so that the output closes with the main tests' summary.
for log in "$package_log" "$main_log"; do
  if [ -f "$log" ]; then
    echo "--- $log"
    cat "$log"
  fi
done
exit "$main_status"
