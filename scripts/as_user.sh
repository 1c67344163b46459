#!/usr/bin/env bash
# Runs a command as the user who asked for it. A user, or root logged in as
# root, runs it unchanged; root through sudo runs it as the user who called
# sudo, with that user's home, name and session (runtime folder, session bus)
# and the rest of the environment as it stands.
set -euo pipefail
user="${SUDO_USER:-}"
if [ "$(id -u)" -ne 0 ] || [ -z "$user" ] || [ "$user" = root ]; then
  exec "$@"
fi

# runuser sets HOME, SHELL, USER and LOGNAME from the user's entry; the
# session's folder and bus are found where the user's login made them, and
# never left pointing at root's.
session=(-u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS)
runtime="/run/user/$(id -u "$user")"
if [ -d "$runtime" ]; then
  session+=("XDG_RUNTIME_DIR=$runtime")
  [ -S "$runtime/bus" ] && session+=("DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus")
fi
exec runuser -u "$user" -- env "${session[@]}" "$@"
