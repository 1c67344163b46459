#!/usr/bin/env bash
# Root's one step of the install: puts the memory gate, read from standard
# input, into the suite's folder (the first argument) as root's own file
# "MemoryGate", mode 0755, and gives that one file the right to trace
# (cap_sys_ptrace=ep). The gate is the suite's only program with a
# capability: it links the C and C++ run-time alone, reads no environment
# and opens only the game of its caller's own user. The tools hold none, as
# they load code that their environment names (Qt's plugins, X's settings).
#
# Root runs nothing of the user's build and opens nothing in it: the user
# reads the built gate and hands it over on standard input. The folder is
# the user's, so the file is made in a folder of root's own inside it, which
# only root may enter, and moved into place with its right once it is whole;
# a link or a file the user puts under either name meanwhile gets nothing.
set -euo pipefail
prefix="$1"
if [ "$(id -u)" -ne 0 ]; then
  echo "install_gate: run as root" >&2
  exit 1
fi
umask 077
stage=$(mktemp -d "$prefix/.MemoryGate.XXXXXX")
trap 'cd / && rm -rf -- "$stage"' EXIT
cd "$stage"
# Still root's own folder, not one put in its place before the step into it.
[ "$(stat -c %u:%a .)" = 0:700 ] || { echo "install_gate: the staging folder changed" >&2; exit 1; }
cat >MemoryGate
if [ "$(head -c 4 MemoryGate | od -An -tx1 | tr -d ' ')" != 7f454c46 ]; then
  echo "install_gate: standard input is not a program" >&2
  exit 1
fi
chown root:root MemoryGate
chmod 0755 MemoryGate
setcap cap_sys_ptrace=ep MemoryGate
# ".." is the suite's folder whatever the staging folder is called by now:
# only root may move it elsewhere. The move replaces a link of that name and
# never follows it.
mv -fT MemoryGate ../MemoryGate
