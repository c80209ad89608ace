#!/bin/sh
# Builds the libFuzzer target for the JSON reader and the chart document adapter with
# ASan and UBSan, and optionally runs it:  build.sh [OUT_DIR] [SECONDS]
# Needs clang 16 (Debian packages clang-16 and libclang-rt-16-dev): the standard
# library's <expected> wants conditionally trivial special members, which clang 16 has
# but does not yet announce through __cpp_concepts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:-"$root/build-fuzz"}
seconds=${2:-}
cxx=${CXX:-clang++-16}
mkdir -p "$out/obj"

sources=$(cd "$root" && find platform/json adapters/json chart -name '*.cpp' \
  ! -name '*_test.cpp' ! -name '*_bench.cpp' ! -path '*/testing/*' ! -path '*/gen/*' \
  ! -path '*/fuzz/*' | sort)

flags="-std=c++2b -O1 -g -I$root -D__cpp_concepts=202002L -Wno-macro-redefined \
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
objs=""
for src in $sources; do
  # Rebuilt every time: headers change under the objects.
  obj="$out/obj/$(echo "$src" | tr '/' '_').o"
  $cxx $flags -c "$root/$src" -o "$obj" &
  objs="$objs $obj"
done
wait
$cxx $flags -fsanitize=fuzzer "$here/document_fuzz.cpp" $objs -o "$out/document_fuzz"
echo "built $out/document_fuzz"

if [ -n "$seconds" ]; then
  mkdir -p "$out/corpus"
  "$out/document_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$out/" \
    "$out/corpus" "$here/corpus"
fi
