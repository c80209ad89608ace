#!/usr/bin/env bash
# Installs what is needed, builds, and starts Tellavor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exec ./build/tellavor "$@"
