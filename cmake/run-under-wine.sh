#!/bin/sh
# Runs a Windows program of the cross build under Wine, for CTest and for anything
# else that the build runs:
#   run-under-wine.sh WINE WINESERVER PREFIX PROGRAM [ARGUMENT...]
# PREFIX is the build tree's own Wine prefix, so that runs share no state with the
# user's Wine or with another build tree. Wine's own messages stay off unless
# WINEDEBUG asks for them.
wine=$1
wineserver=$2
WINEPREFIX=$3
shift 3
export WINEPREFIX
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG

# The lock stays with this script: a server started here would hold it for as long
# as it stays.
quietly() { "$@" </dev/null >/dev/null 2>&1 9>&-; }

# Runs that start at once (CTest's jobs) take turns at the set-up below.
mkdir -p "$WINEPREFIX" || exit 1
exec 9>"$WINEPREFIX/.run-under-wine.lock"
flock 9 || exit 1

# The prefix is set up once, by itself, and waited for to the end: a program that
# sets it up as a side effect of its own run leaves a server behind that shuts down
# with the set-up, and a program started meanwhile loses its connection to it.
if [ ! -e "$WINEPREFIX/.set-up" ]; then
    quietly "$wine" wineboot.exe --init
    quietly "$wineserver" -w
    : >"$WINEPREFIX/.set-up"
fi

# Wine's server and background services keep a program's standard streams open for
# seconds after it has ended, so that a caller reading its output to the end (CTest)
# would wait for them every time. So when no server is running yet, start one that
# stays for a minute after its last program, and the services with it, detached from
# our streams.
if quietly "$wineserver" -p60; then
    quietly "$wine" cmd.exe /c exit
fi

exec 9>&-
exec "$wine" "$@"
