#!/bin/sh
# CTest runs the desktop and browser test programs through this script: the
# program gets a process namespace of its own, so the process list it reads
# holds only what it started. Other people's browsers and another test run of
# the same user can then never be taken for the test's own. tini is the
# namespace's first process: it reaps whatever the test leaves orphaned, and
# being no program a test starts, it is never taken for the parent of one of
# the test's applications. Once the test ends, the kernel ends everything
# still running in the namespace.
#
# Root may create the namespace directly; anyone else needs a user namespace
# of their own as well. Where the kernel allows neither, the program runs
# as it is, and the tests that need their own process list skip, naming the
# reason given in NAVOREL_SHARED_PROCESSES.
own_namespace="--pid --fork --mount-proc --kill-child"
reason="tini is not installed (scripts/setup installs it)"
if command -v tini >/dev/null 2>&1; then
  for user_namespace in "" "--user --map-root-user"; do
    # shellcheck disable=SC2086 # the options are separate words on purpose
    if refusal=$(unshare $user_namespace $own_namespace true 2>&1); then
      exec unshare $user_namespace $own_namespace tini -- env NAVOREL_OWN_PROCESSES=1 "$@"
    fi
    reason=${refusal:-unshare failed}
  done
fi
NAVOREL_SHARED_PROCESSES="no process namespace of its own: $reason" exec "$@"
