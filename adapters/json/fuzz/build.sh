#!/bin/sh
# The chart document's fuzz target is built and run with the others by
# fuzz/build.sh:  build.sh [OUT_DIR] [SECONDS]
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
exec bash "$root/fuzz/build.sh" "${1:-$root/build-fuzz}" "${2:-}" document_fuzz
