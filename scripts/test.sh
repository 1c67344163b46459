#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs every test with CTest.
# Starts its own X server (Xvfb) when DISPLAY is not set and stops it at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build/test}"

bash "$root/scripts/setup.sh"

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DSUITE_WARNINGS_AS_ERRORS=$werror ${SUITE_CMAKE_ARGS:-}
cmake --build "$build"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 10 -u "$fd" number
  export DISPLAY=":$number"
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)"
