#!/usr/bin/env bash
# Builds the libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang 16: Debian packages clang-16 and libclang-rt-16-dev) and, given SECONDS,
# runs the chosen targets (all by default) side by side, one process each:
#
#   fuzz/build.sh [BUILD_DIR] [SECONDS] [TARGET...]
#
# Each target starts from its seed corpus in fuzz/corpus/<target>/ (the chart
# document's is adapters/json/fuzz/corpus/) and keeps what it learns in
# BUILD_DIR/corpus/<target>/; a crashing input lands in BUILD_DIR/artifacts/<target>/
# and the script fails. JOBS sets the build's parallel jobs (default 4).
#
# clang 16 has the conditionally trivial special members that the standard
# library's <expected> needs but does not yet announce them through
# __cpp_concepts, hence the define.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/build-fuzz"}
seconds=${2:-}
shift $(( $# > 2 ? 2 : $# ))
all=(natal_chart_fuzz search_places_fuzz tz_fuzz manifest_fuzz ephemeris_fuzz document_fuzz)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
-D__cpp_concepts=202002L -Wno-macro-redefined"
CC=${CC:-clang-16} CXX=${CXX:-clang++-16} cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTELLAVOR_FUZZ=ON -DTELLAVOR_SHELL=OFF -DTELLAVOR_PAGE=OFF -DTELLAVOR_TESTS=OFF -DTELLAVOR_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  >/dev/null
cmake --build "$out" -j"${JOBS:-4}" --target "${targets[@]}"
[ -n "$seconds" ] || exit 0

seeds() {
  case $1 in
    document_fuzz) echo "$root/adapters/json/fuzz/corpus" ;;
    *) echo "$root/fuzz/corpus/${1%_fuzz}" ;;
  esac
}
max_len() {
  case $1 in
    search_places_fuzz) echo 256 ;;
    ephemeris_fuzz) echo 512 ;;
    natal_chart_fuzz) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  UBSAN_OPTIONS=print_stacktrace=1 "$out/fuzz/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" \
    "$out/corpus/$t" "$(seeds "$t")" >"$out/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$t.log" | grep -o '[0-9]*$' || echo '?')
  echo "$t: $status, $runs inputs in ${seconds}s (log: $out/$t.log)"
  if [ $status = FAILED ]; then tail -n 40 "$out/$t.log"; fi
done
exit $failed
