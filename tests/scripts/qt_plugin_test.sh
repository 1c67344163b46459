#!/usr/bin/env bash
# A patcher installed as the start script installs it (the user's files and
# root's memory gate beside them), run as uid 65534 with a plugin folder of
# the test's own in its environment: Qt loads the test's plugin, and the
# plugin's code runs with no capability at all. Only the gate has one.
set -euo pipefail
source_root="$1"
patcher="$2"
plugin="$3"
built_gate="$4"
work=$(mktemp -d)
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir -p "$work/install/Quaylet" "$work/plugins/generic" "$work/out"
cp "$patcher" "$work/install/Quaylet/"
cp "$plugin" "$work/plugins/generic/"
chmod -R a+rX "$work/plugins"
chown -R 65534:65534 "$work/install" "$work/out"
bash "$source_root/scripts/install_gate.sh" "$work/install" <"$built_gate"

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
caps=$(getcap -r "$work/install")
[ "$caps" = "$work/install/MemoryGate cap_sys_ptrace=ep" ] || fail "capabilities other than the gate's: $caps"

setpriv --reuid=65534 --regid=65534 --clear-groups env QT_QPA_PLATFORM=offscreen \
  QT_PLUGIN_PATH="$work/plugins" QT_QPA_GENERIC_PLUGINS=capprobe CAP_PROBE_OUT="$work/out/caps" \
  "$work/install/Quaylet/$(basename "$patcher")" >/dev/null 2>&1 &
program=$!
for _ in $(seq 1 300); do
  [ -e "$work/out/caps" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if [ -e "$work/out/caps" ]; then
  [ "$(cat "$work/out/caps")" = "$(printf 'CapEff:\t0000000000000000')" ] ||
    fail "the plugin ran with capabilities: $(cat "$work/out/caps")"
else
  fail "the patcher did not load the test's plugin"
fi

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
