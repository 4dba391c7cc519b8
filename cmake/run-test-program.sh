#!/bin/sh
# CTest runs every test program through this script:
#   run-test-program.sh [--own-processes] <program> <arguments...>
#
# A home of its own. The program, and whatever it starts (browsers, buses,
# desktops, GTK and Qt programs), gets a home, configuration, cache, data,
# state, runtime and temporary folder of its own, removed when it ends: a
# browser's crash reports and temporary profiles, dconf's settings, D-Bus's
# autolaunch files and shader caches land there, never in the caller's. The
# caller's session bus and display are not handed on either: a test talks only
# to the buses and displays it started.
#
# --own-processes (the desktop and browser test programs): the program also
# gets a process namespace of its own, so the process list it reads holds
# only what it started. Other people's browsers and another test run of the
# same user can then never be taken for the test's own. tini is the
# namespace's first process: it reaps whatever the test leaves orphaned, and
# being no program a test starts, it is never taken for the parent of one of
# the test's applications. Once the test ends, the kernel ends everything
# still running in the namespace.
#
# Root may create the namespace directly; anyone else needs a user namespace
# of their own as well. Where the kernel allows neither, the program runs
# as it is, and the tests that need their own process list skip, naming the
# reason given in NAVOREL_SHARED_PROCESSES.
own_processes=
if [ "$1" = "--own-processes" ]; then
  own_processes=1
  shift
fi

# The folder of our own goes into the caller's temporary folder while that
# is short, as /tmp, /var/tmp or /tmp/user/<uid> are, and into /tmp
# otherwise: sockets lie in it a few folders down, and a socket's path holds
# at most 107 bytes. The deepest is a test browser's single-instance socket:
# its temporary folder lies 43 bytes below the caller's
# (/navorel-test-XXXXXX/tmp/browser-XXXXXX/tmp), and the socket up to 48
# bytes below that, which leaves 16 for the caller's folder.
base=${TMPDIR:-/tmp}
[ "${#base}" -le 16 ] || base=/tmp
own=$(mktemp -d "$base/navorel-test-XXXXXX") || {
  echo "run-test-program.sh: cannot make a folder in $base for the test's home and temporary folder" >&2
  exit 1
}
trap 'rm -rf "$own"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$own/home/.config" "$own/home/.cache" "$own/home/.local/share" "$own/home/.local/state" \
  "$own/runtime" "$own/tmp"
chmod 700 "$own/runtime"
export HOME="$own/home" XDG_CONFIG_HOME="$own/home/.config" XDG_CACHE_HOME="$own/home/.cache" \
  XDG_DATA_HOME="$own/home/.local/share" XDG_STATE_HOME="$own/home/.local/state" \
  XDG_RUNTIME_DIR="$own/runtime" TMPDIR="$own/tmp"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XAUTHORITY

run() {
  "$@"
  status=$?
  exit $status
}

[ -n "$own_processes" ] || run "$@"

own_namespace="--pid --fork --mount-proc --kill-child"
reason="tini is not installed (scripts/setup installs it)"
if command -v tini >/dev/null 2>&1; then
  for user_namespace in "" "--user --map-root-user"; do
    # shellcheck disable=SC2086 # the options are separate words on purpose
    if refusal=$(unshare $user_namespace $own_namespace true 2>&1); then
      run unshare $user_namespace $own_namespace tini -- env NAVOREL_OWN_PROCESSES=1 "$@"
    fi
    reason=${refusal:-unshare failed}
  done
fi
export NAVOREL_SHARED_PROCESSES="no process namespace of its own: $reason"
run "$@"
