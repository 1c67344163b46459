#!/usr/bin/env bash
# Sets up the machine, builds the suite, installs it into one folder laid out
# as the launcher expects (each tool in its own folder beside the launcher)
# and starts the launcher from there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix="${1:-$root/install}"
build="$root/build/release"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build "$build"
cmake --install "$build" >/dev/null

cd "$prefix"
exec ./Harbinet07 "${@:2}"
