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

# The first program that Wine runs starts its server and background services, and
# they keep the program's standard streams open for seconds after it has ended, so
# that a caller reading its output to the end (CTest) would wait for them every
# time. So when no server is running yet, start one, and the services with it
# (setting up the prefix on the very first run), detached from our streams; it
# stays for a minute after its last program.
if "$wineserver" -p60 </dev/null >/dev/null 2>&1; then
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
fi
exec "$wine" "$@"
