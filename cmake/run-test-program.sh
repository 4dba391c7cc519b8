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
# reason given in NAVOREL_SHARED_PROCESSES. Where tini is missing, they fail
# (NAVOREL_MISSING_PROGRAM names it): scripts/setup installs it.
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

# Each folder names the run that owns it: this script's process, by its id
# and its start (a process id is given again to later processes), the pid
# namespace that id is counted in, and the boot. The folder goes when the run
# ends; a run killed outright (CTest's timeout sends SIGKILL, which no trap
# sees) leaves it, and the next run removes it here. A folder whose owner
# still runs - a test of this run or of another CTest run beside it - is
# never touched, nor one that names no owner (yet) or an owner counted in
# another namespace, where this script cannot see whether it runs.
owner_file=navorel-test-owner
boot=$(cat /proc/sys/kernel/random/boot_id 2>/dev/null)
pid_namespace=$(readlink /proc/self/ns/pid 2>/dev/null)

# The start of process $1 in clock ticks after the boot (the 22nd field of
# its stat, counted after the name in brackets, which may hold blanks); empty
# when it no longer runs.
started_at() {
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # shellcheck disable=SC2086 # the fields are separate words on purpose
  set -- ${stat##*) }
  shift 19
  echo "$1"
}

for folder in "$base"/navorel-test-*; do
  [ -d "$folder" ] && [ -O "$folder" ] && [ -f "$folder/$owner_file" ] || continue
  read -r its_boot its_namespace its_pid its_start < "$folder/$owner_file" || continue
  [ "$its_namespace" = "$pid_namespace" ] || [ "$its_boot" != "$boot" ] || continue
  if [ "$its_boot" = "$boot" ] && [ "$(started_at "$its_pid")" = "$its_start" ]; then continue; fi
  rm -rf "$folder"
done

own=$(mktemp -d "$base/navorel-test-XXXXXX") || {
  echo "run-test-program.sh: cannot make a folder in $base for the test's home and temporary folder" >&2
  exit 1
}
trap 'rm -rf "$own"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
echo "$boot $pid_namespace $$ $(started_at $$)" > "$own/$owner_file"
mkdir -p "$own/home/.config" "$own/home/.cache" "$own/home/.local/share" "$own/home/.local/state" \
  "$own/runtime" "$own/tmp"
chmod 700 "$own/runtime"
export HOME="$own/home" XDG_CONFIG_HOME="$own/home/.config" XDG_CACHE_HOME="$own/home/.cache" \
  XDG_DATA_HOME="$own/home/.local/share" XDG_STATE_HOME="$own/home/.local/state" \
  XDG_RUNTIME_DIR="$own/runtime" TMPDIR="$own/tmp"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XAUTHORITY

# The program dies with this script: killed outright, the script takes no
# step of its own, and the test must not run on in a folder that the next
# run takes for a killed one's.
run() {
  setpriv --pdeathsig KILL -- "$@"
  status=$?
  exit $status
}

[ -n "$own_processes" ] || run "$@"

own_namespace="--pid --fork --mount-proc --kill-child"
if ! command -v tini >/dev/null 2>&1; then
  export NAVOREL_MISSING_PROGRAM=tini
  export NAVOREL_SHARED_PROCESSES="no process namespace of its own: tini is not installed (scripts/setup installs it)"
  run "$@"
fi
for user_namespace in "" "--user --map-root-user"; do
  # shellcheck disable=SC2086 # the options are separate words on purpose
  if refusal=$(unshare $user_namespace $own_namespace true 2>&1); then
    run unshare $user_namespace $own_namespace tini -- env NAVOREL_OWN_PROCESSES=1 "$@"
  fi
  reason=${refusal:-unshare failed}
done
export NAVOREL_SHARED_PROCESSES="no process namespace of its own: $reason"
run "$@"
