#!/usr/bin/env bash
# The start script's install run through sudo: the user who called sudo
# builds and installs, so the installed folder is theirs and the launcher can
# write beside itself; root then gives the tracing right alone, through the
# install component "TracingRight". A small project with the suite's own
# install rule stands in for the suite, built as uid 65534 (nobody).
set -euo pipefail
as_user="$1"
source_root="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/src" "$work/build" "$work/install"
chown 65534:65534 "$work/build" "$work/install"
cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(TracingRightProbe LANGUAGES C)
include("$source_root/cmake/TracingRight.cmake")
file(WRITE "\${CMAKE_BINARY_DIR}/main.c" "int main(void) { return 0; }\n")
add_executable(Reader "\${CMAKE_BINARY_DIR}/main.c")
add_executable(Launcher "\${CMAKE_BINARY_DIR}/main.c")
install(TARGETS Reader RUNTIME DESTINATION Tool)
install(TARGETS Launcher RUNTIME DESTINATION .)
suite_install_tracing_right(Reader Tool)
CMAKE

export SUDO_USER=nobody
"$as_user" cmake -S "$work/src" -B "$work/build" -DCMAKE_INSTALL_PREFIX="$work/install" >/dev/null
"$as_user" cmake --build "$work/build" >/dev/null
"$as_user" cmake --install "$work/build" >/dev/null

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
[ -z "$(getcap "$work/install/Tool/Reader")" ] || fail "a user's install gave the tracing right"

cmake --install "$work/build" --component TracingRight >/dev/null
getcap "$work/install/Tool/Reader" | grep -q "cap_sys_ptrace=ep" || fail "root's step gave no tracing right"
[ -z "$(getcap "$work/install/Launcher")" ] || fail "the launcher got the tracing right"
others=$(find "$work/install" ! -user 65534)
[ -z "$others" ] || fail "files not the user's: $others"
setpriv --reuid=65534 --regid=65534 --clear-groups touch "$work/install/Harbinet.ini" ||
  fail "the user cannot write beside the launcher"

# The next start installs again as the user: an unchanged program is not
# copied again and keeps its right.
"$as_user" cmake --install "$work/build" >/dev/null
getcap "$work/install/Tool/Reader" | grep -q "cap_sys_ptrace=ep" || fail "an unchanged program lost its right"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
