#!/bin/sh
# Rewrites the golden SVG files of the chart drawing tests from the current
# code, then renders each to PNG beside it (in the build folder) for a look.
# Usage: chart/testdata/regenerate-golden.sh <build-dir>
set -eu
build=${1:?usage: $0 <build-dir>}
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target tellavor_chart_tests
TELLAVOR_REGENERATE_GOLDEN=1 "$build/chart/tellavor_chart_tests" --gtest_filter='Charts/Golden.*'
mkdir -p "$build/golden-png"
for f in "$here"/golden/*.svg; do
  xmllint --noout "$f"
  rsvg-convert -b white -o "$build/golden-png/$(basename "$f" .svg).png" "$f"
done
echo "PNG previews in $build/golden-png"
