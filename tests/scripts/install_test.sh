#!/usr/bin/env bash
# Root's step of the start script (scripts/install_gate.sh, fed as start.sh
# feeds it): the user who called sudo reads the built memory gate and root
# puts it, root's own file with the right to trace, into the user's install
# folder. Root runs and opens nothing of the user's build: a changed
# cmake_install.cmake and links planted in the build folder change nothing,
# and neither does a link planted in the install folder under the gate's name.
set -euo pipefail
as_user="$1"
source_root="$2"
built_gate="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/build/platform/memory_gate" "$work/install/Quaylet"
cp "$built_gate" "$work/build/platform/memory_gate/MemoryGate"
printf 'program\n' >"$work/install/Quaylet/Quaylet1.52"
chmod 755 "$work/install/Quaylet/Quaylet1.52"
chown -R 65534:65534 "$work/build" "$work/install"
# Root's files that a planted link points at.
printf 'root secret\n' >"$work/secret"
chmod 600 "$work/secret"
printf 'root file\n' >"$work/victim"

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
export SUDO_USER=nobody
root_step() {
  "$as_user" cat "$work/build/platform/memory_gate/MemoryGate" |
    bash "$source_root/scripts/install_gate.sh" "$work/install"
}

# What the user may change in the build folder: the install script of
# cmake, and links under the names a cmake install wrote as root.
cat >"$work/build/cmake_install.cmake" <<CMAKE
file(WRITE "$work/ran-as-root" "cmake_install.cmake ran")
CMAKE
ln -s "$work/victim" "$work/build/install_manifest.txt"
ln -s "$work/victim" "$work/build/install_manifest_TracingRight.txt"
chown -h 65534:65534 "$work/build/cmake_install.cmake" "$work/build/install_manifest.txt" \
  "$work/build/install_manifest_TracingRight.txt"
# A link in the install folder under the gate's own name.
ln -s "$work/victim" "$work/install/MemoryGate"

touch "$work/stamp"
root_step || fail "the root step failed"
[ ! -e "$work/ran-as-root" ] || fail "root ran the build folder's cmake_install.cmake"
[ "$(cat "$work/victim")" = "root file" ] || fail "root wrote through a planted link"
gate="$work/install/MemoryGate"
[ -f "$gate" ] && [ ! -L "$gate" ] || fail "the gate is not a file of its own"
[ "$(stat -c %u:%g:%a "$gate")" = 0:0:755 ] || fail "the gate is not root's with mode 0755: $(stat -c %u:%g:%a "$gate")"
cmp -s "$gate" "$built_gate" || fail "the installed gate is not the built one"
caps=$(getcap -r "$work/install")
[ "$caps" = "$gate cap_sys_ptrace=ep" ] || fail "capabilities other than the gate's: $caps"
[ -z "$(find "$work/install" -name '.MemoryGate.*')" ] || fail "the staging folder was left behind"
[ -z "$(find "$work/build" -newer "$work/stamp")" ] || fail "root wrote into the build folder"
setpriv --reuid=65534 --regid=65534 --clear-groups touch "$work/install/Harbinet.ini" ||
  fail "the user cannot write beside the launcher"

# The next start does it again over the installed gate.
root_step || fail "the root step failed over an installed gate"
[ "$(getcap "$gate")" = "$gate cap_sys_ptrace=ep" ] || fail "the gate lost its right"

# A built gate that is a link to a file the user may not read: the user reads
# it, so root copies nothing of it.
rm "$work/build/platform/memory_gate/MemoryGate"
ln -s "$work/secret" "$work/build/platform/memory_gate/MemoryGate"
rm "$gate"
if root_step 2>/dev/null; then
  fail "a gate the user may not read was installed"
fi
[ ! -e "$gate" ] || fail "root copied a file the user may not read: $(head -c 20 "$gate")"
[ -z "$(find "$work/install" -name '.MemoryGate.*')" ] || fail "the staging folder was left behind"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
