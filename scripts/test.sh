#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs every test with CTest.
# Starts its own X server (Xvfb) when DISPLAY is not set and stops it at the end.
#   scripts/test.sh              the plain build (BUILD_DIR, default build/test)
#   scripts/test.sh --sanitize   the AddressSanitizer/UndefinedBehaviorSanitizer
#                                build (BUILD_DIR, default build/test-sanitize),
#                                leak checks on; programs the tests start inherit
#                                the sanitizer settings
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=OFF
[ "${1:-}" = "--sanitize" ] && sanitize=ON
if [ "$sanitize" = ON ]; then
  build="${BUILD_DIR:-$root/build/test-sanitize}"
else
  build="${BUILD_DIR:-$root/build/test}"
fi

bash "$root/scripts/setup.sh"

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# The plain build is the optimised one that users get from scripts/start.sh,
# so what the tests pass is what runs, warnings included.
build_type=Release
[ "$sanitize" = ON ] && build_type=RelWithDebInfo
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$build_type -DSUITE_WARNINGS_AS_ERRORS=$werror -DSUITE_SANITIZE=$sanitize ${SUITE_CMAKE_ARGS:-}
cmake --build "$build"

xvfb_pid=""
suppressions=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$suppressions" ] && rm -f "$suppressions"
  wait 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 10 -u "$fd" number
  export DISPLAY=":$number"
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

if [ "$sanitize" = ON ]; then
  # A copy that every user can read: some tests run programs as uid 65534,
  # and the sanitizer ends a program whose suppression file it cannot read.
  suppressions=$(mktemp --suffix=.supp)
  cp "$root/tests/sanitizer/lsan.supp" "$suppressions"
  chmod 644 "$suppressions"
  # Full stacks for every allocation, so that a suppression names the system
  # library's own function and never hides a leak of ours that passed
  # through it.
  export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fi

ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)"
