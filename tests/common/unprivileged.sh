#!/bin/sh
# Runs a command as a user without rights: as root through setpriv (user and group
# nobody, no supplementary groups), otherwise as it is.
if [ "$(id -u)" = 0 ]; then
    exec setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
fi
exec "$@"
