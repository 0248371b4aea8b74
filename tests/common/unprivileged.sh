#!/bin/sh
# Runs a test program as a user without rights (uid and gid 65534, no other groups) when
# started as root, so that the cases about unreadable files and folders are tried there
# too; as any other user it runs the program as it is. The program gets a home, a
# temporary folder and a runtime folder of its own; a program or leak suppression list
# that user cannot reach (a build tree in a private home) is copied beside them first.
# Usage: unprivileged.sh PROGRAM [ARGS...]
[ "$(id -u)" = 0 ] || exec "$@"

user=65534
as_user() { setpriv --reuid=$user --regid=$user --clear-groups "$@"; }

scratch=$(mktemp -d /tmp/bvr-without-rights.XXXXXX) || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM INT
chmod 755 "$scratch"
mkdir -m 700 "$scratch/home" "$scratch/tmp" "$scratch/run"
chown $user:$user "$scratch/home" "$scratch/tmp" "$scratch/run"

program=$1
shift
if ! as_user test -x "$program"; then
    cp "$program" "$scratch/" || exit 1
    program=$scratch/${program##*/}
fi
supp=$(printf '%s\n' "$LSAN_OPTIONS" | sed -n 's/.*suppressions=\([^: ]*\).*/\1/p')
if [ -n "$supp" ] && ! as_user test -r "$supp"; then
    cp "$supp" "$scratch/lsan.supp" || exit 1
    LSAN_OPTIONS=$(printf '%s\n' "$LSAN_OPTIONS" | sed "s|suppressions=[^: ]*|suppressions=$scratch/lsan.supp|")
    export LSAN_OPTIONS
fi

HOME=$scratch/home TMPDIR=$scratch/tmp XDG_RUNTIME_DIR=$scratch/run as_user "$program" "$@"
