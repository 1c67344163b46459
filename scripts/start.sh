#!/usr/bin/env bash
# Sets up the machine, builds the suite, installs it into one folder laid out
# as the launcher expects (each tool in its own folder beside the launcher)
# and starts the main program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix="${1:-$root/install}"
build="$root/build/release"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build "$build"
cmake --install "$build" >/dev/null

cd "$prefix"
if [ -x ./Harbinet07 ]; then
  exec ./Harbinet07 "${@:2}"
fi
# Until the launcher is part of the suite, the full patcher is the main program.
cd Quaylet
exec ./Quaylet1.52 -Harbinet
