#!/usr/bin/env bash
# Sets up the machine, builds the programs of the suite (not the tests),
# installs them into one folder laid out as the launcher expects (each tool in
# its own folder beside the launcher) and starts the launcher from there.
#
# Only the setup and the memory gate (the one program with the right to trace,
# which the patchers and the recorder use to open the game's memory) need
# root: run by a user, the script asks sudo for those two steps alone; run
# through sudo, it builds, installs and starts the launcher as the user who
# called sudo, with that user's home (and so their Wine prefix). Root runs
# nothing of the build: the user reads the built gate and hands it to root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix="${1:-$root/install}"
build="$root/build/release"
as_user=("$root/scripts/as_user.sh")

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

bash "$root/scripts/setup.sh"
"${as_user[@]}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix"
"${as_user[@]}" cmake --build "$build"
# The user's own files, so the launcher can write its settings and backups
# beside itself; then, as root, the memory gate alone.
"${as_user[@]}" cmake --install "$build" >/dev/null
"${as_user[@]}" cat "$build/platform/memory_gate/MemoryGate" |
  "${as_root[@]}" bash "$root/scripts/install_gate.sh" "$prefix" ||
  echo "start: no memory gate; the patchers and the recorder read the game only where the system lets them; see README.md" >&2

cd "$prefix"
exec "${as_user[@]}" ./Harbinet07 "${@:2}"
