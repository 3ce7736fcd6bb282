# shellcheck shell=bash
# Read by the scripts once they have installed their packages. A script that runs through sudo, in a checkout of the
# user who ran sudo, goes on as that user, so that the build stays theirs.
# usage: source scripts/as_user.sh SCRIPT [ARGUMENT...]
checkout=$(dirname "${BASH_SOURCE[0]}")/..
if ((EUID == 0)) && [[ ${SUDO_USER:-root} != root && $(stat -c %U "$checkout") == "$SUDO_USER" ]]; then
    exec sudo -u "$SUDO_USER" -- "$@"
fi
