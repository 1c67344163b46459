#!/usr/bin/env bash
# The start script's "as the user who asked": each case runs the script from a
# given user with a given environment and compares what the command it starts
# sees. Runs as root (as the tests do); uid 65534 (nobody) is the other user.
set -uo pipefail
as_user="$1"
probe='echo "$(id -u) $HOME ${USER:-} $(pwd) ${XDG_RUNTIME_DIR:-none} ${DBUS_SESSION_BUS_ADDRESS:-none} ${HARBINET_SETTINGS:-none}"'
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
sudo_env=(HOME=/root USER=root XDG_RUNTIME_DIR=/run/user/0 DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/0/bus
  HARBINET_SETTINGS=/tmp/suite.ini)

failures=0
check() { # name, expected, command...
  local name="$1" expected="$2"
  shift 2
  local seen
  seen=$(cd /tmp && "$@" 2>&1)
  if [ "$seen" != "$expected" ]; then
    echo "FAIL $name: expected '$expected', saw '$seen'"
    failures=$((failures + 1))
  fi
}

check "root itself runs as root" \
  "0 /root root /tmp none none /tmp/suite.ini" \
  env -u SUDO_USER -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS HOME=/root USER=root HARBINET_SETTINGS=/tmp/suite.ini \
  "$as_user" sh -c "$probe"
check "sudo by a user runs as that user, with their home, never root's session" \
  "65534 /nonexistent nobody /tmp none none /tmp/suite.ini" \
  env "${sudo_env[@]}" SUDO_USER=nobody "$as_user" sh -c "$probe"
check "sudo by root runs as root" \
  "0 /root root /tmp /run/user/0 unix:path=/run/user/0/bus /tmp/suite.ini" \
  env "${sudo_env[@]}" SUDO_USER=root "$as_user" sh -c "$probe"
check "a user runs as themselves, whatever SUDO_USER says" \
  "65534 /home/x x /tmp none none none" \
  env -i PATH="$PATH" HOME=/home/x USER=x SUDO_USER=root "${as_nobody[@]}" "$as_user" sh -c "$probe"
check "the command's arguments pass unchanged" \
  "a b|c" \
  env "${sudo_env[@]}" SUDO_USER=nobody "$as_user" sh -c 'printf "%s|%s" "$1" "$2"' sh "a b" c

[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$failures"
