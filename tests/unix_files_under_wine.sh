#!/bin/sh
# What the Windows program does with files that only the Unix side under Wine can make:
#   unix_files_under_wine.sh VORLIS_EXE DESIGN EMULATOR...
#
# Failed writes. A test program inside Wine cannot make a disk full, and a link to
# /dev/full is a character device there, which the program refuses to open. A file
# size limit of 0 (with SIGXFSZ ignored) makes every write to a file fail as a full
# disk does, while the console, a pipe, is not limited. Each case converts DESIGN with
# /t: a short fluff text, which fails only at the last flush, and a long one, which
# fails while it is written. Both failures must be reported after the echo, the MTF
# one last, and on standard error with a reason of their own; the batch must end with
# status 0. Without the limit the same run reports nothing.
#
# Special files in a folder. A FIFO, a link to a device as an input, and a link to a
# device as an MTF file are refused before a byte goes through them; the batch goes on.
#
# Names that lead round in a loop of links, as the program on Linux meets them: a TXT
# name is not taken for the input, and fails to open where the echo would begin, the
# MTF file written; an MTF name fails to open. Both links stay as they were.
set -u
exe=$1
design=$2
shift 2 # the rest is the emulator command

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$design" SHORT.HMP
cp "$design" LONG.HMP
# The fluff text runs to the end of the file: 20,000 more bytes of it.
awk 'BEGIN { for (i = 0; i < 20000; ++i) printf "a" }' >>LONG.HMP

# Starts Wine's server (and sets up its prefix) without the limit, which it would
# otherwise keep for the runs after this one.
"$@" "$exe" >/dev/null 2>&1

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

expected_end=$(printf 'Text File Write Fail\r\nOutput File Write Fail\r\nstatus 0')
for name in SHORT LONG; do
    rm -f "$name.MTF" "$name.TXT"
    # Standard error goes through a pipe to a file written outside the limit.
    output=$( {
        (
            trap '' XFSZ
            ulimit -f 0
            "$@" "$exe" /t "$name.HMP" 2>&1 1>&3 3>&-
            echo "status $?" >&3
        ) | cat >"$work/errors"
    } 3>&1)
    case $output in
    *"$expected_end") ;;
    *) fail "$name: the output does not end in both failures and status 0: $(printf '%s' "$output" | tail -c 200)" ;;
    esac
    count=$(printf '%s' "$output" | grep -c 'Fail')
    [ "$count" -eq 2 ] || fail "$name: $count lines report a failure, not 2"
    # Standard error names each file with the reason of its own failed write, never one
    # left over from an earlier call (such as the create's "already exists").
    for line in "\"$name.TXT\": Text File Write Fail: " "\"$name.MTF\": Output File Write Fail: "; do
        grep -a -q -F "vorlis: $line" "$work/errors" || fail "$name: no line $line: $(cat "$work/errors")"
    done
    ! grep -a -q -i 'already exists' "$work/errors" || fail "$name: a stale reason: $(cat "$work/errors")"
    # An output that could not be written whole never takes its name: none was there.
    [ ! -e "$name.MTF" ] || fail "$name: an MTF file that was not written whole is there"
    [ ! -e "$name.TXT" ] || fail "$name: a TXT file that was not written whole is there"
    [ -z "$(ls -A | grep '^\.')" ] || fail "$name: a new file was left: $(ls -A | grep '^\.')"

    # The control: the same conversion without the limit fails nowhere.
    output=$("$@" "$exe" /t "$name.HMP")
    case $output in
    *Fail*) fail "$name: a failure is reported without the limit" ;;
    esac
    [ -s "$name.TXT" ] || fail "$name: no TXT file without the limit"
done
mkdir special
cd special || exit 1
cp "$design" A.HMP
cp "$design" Z.HMP
mkfifo F.HMP
ln -s /dev/zero L.HMP
ln -s /dev/full A.MTF
output=$("$@" "$exe" F.HMP L.HMP A.HMP Z.HMP | grep -a -e '^<' -e 'Fail')
expected=$(printf '<F.HMP>\r\nInput File Open Fail\r\n<L.HMP>\r\nInput File Open Fail\r\n<A.HMP>\r\nOutput File Open Fail\r\n<Z.HMP>\r')
[ "$output" = "$expected" ] || fail "special files: $output"
[ -s Z.MTF ] || fail "special files: Z.HMP was not converted"
[ -p F.HMP ] && [ -L L.HMP ] && [ -L A.MTF ] || fail "special files: one of them was replaced"

mkdir ../loops
cd ../loops || exit 1
cp "$design" X.HMP
cp "$design" Y.HMP
ln -s X.TXT X.TXT
ln -s Y.MTF Y.MTF
output=$("$@" "$exe" /t X.HMP Y.HMP | grep -a -e '^<' -e 'Fail')
expected=$(printf '<X.HMP>\r\nText File Open Fail\r\n<Y.HMP>\r\nOutput File Open Fail\r')
[ "$output" = "$expected" ] || fail "loops of links: $output"
[ -s X.MTF ] || fail "loops of links: X.HMP's MTF file was not written"
[ "$(readlink X.TXT)" = X.TXT ] && [ "$(readlink Y.MTF)" = Y.MTF ] ||
    fail "loops of links: a link was replaced"

[ "$failures" -eq 0 ] && echo "failed writes reported, special files and loops refused"
exit "$failures"
