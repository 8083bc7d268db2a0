#!/usr/bin/env bash
# Installs the dependencies, builds with the ci preset and runs every test.
# Prints the time each stage took at the end, and exits non-zero if any stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
t0=$(date +%s)
deps=0 build=0 tests=0
summary() {
  local now
  now=$(date +%s)
  echo "== durations: dependencies ${deps}s, build ${build}s, tests ${tests}s, total $((now - t0))s"
}
trap summary EXIT

bash tools/install-deps.sh || exit 1
t1=$(date +%s); deps=$((t1 - t0))

cmake --preset ci || exit 1
cmake --build --preset ci --parallel "$jobs" || { build=$(($(date +%s) - t1)); exit 1; }
t2=$(date +%s); build=$((t2 - t1))
if command -v ccache >/dev/null; then ccache --show-stats 2>/dev/null | grep -iE 'hits|misses' | head -4; fi

ctest --preset ci --parallel "$jobs"
rc=$?
tests=$(($(date +%s) - t2))
exit $rc
