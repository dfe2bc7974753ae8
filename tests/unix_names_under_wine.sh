#!/bin/sh
# What the Windows program does with names and folders that only the Unix side under
# Wine can make:
#   unix_names_under_wine.sh VORLIS_EXE DESIGN RUN_UNDER_WINE WINE WINESERVER WINEPREFIX
# with RUN_UNDER_WINE the build's cmake/run-under-wine.sh.
#
# Names that no Windows name can hold. A Unix file system lists a file named
# ..\victim\REPORT.HMP or C:NAME.HMP to the Windows program as it is; joined to the
# folder part it would name a file in another folder or on drive C, which Vorlis
# would convert and write beside. Each such name gets its path line and
# "Input File Open Fail"; no file is opened or made anywhere; the other files are
# converted as usual.
#
# A refused name with a character that the code page lacks shows as the path lines
# show names, on standard error too.
#
# Folders that cannot be listed: a loop of links, and a folder without read
# permission. Each gets `vorlis: cannot list "DIR": REASON` on standard error, never
# "no file matches". Root may read every folder, so as root the second case runs as
# the user nobody, with a Wine prefix of its own (Wine takes a prefix only from the
# user who owns it).
set -u
exe=$1
design=$2
runner=$3
wine=$4
wineserver=$5
prefix=$6
run() { sh "$runner" "$wine" "$wineserver" "$prefix" "$exe" "$@"; }

work=$(mktemp -d)
# Its own name on drive C, so that runs side by side do not meet there.
on_c=vorlis-names-$$
trap 'rm -rf "$work" "$prefix/drive_c/$on_c.HMP" "$prefix/drive_c/$on_c.MTF" "$prefix/drive_c/$on_c.TXT"' EXIT
cd "$work" || exit 1

failures=0
fail() {
    printf 'FAILED: %s\n' "$*" >&2
    failures=$((failures + 1))
}

# Whether the console text $1 holds the path line of $2 with "Input File Open Fail"
# right after it. (The line goes through the environment, since awk -v would read the
# backslashes of a name as escapes.)
refused() {
    printf '%s\n' "$1" | line="<$2>" awk '
        prev == ENVIRON["line"] "\r" && $0 == "Input File Open Fail\r" { found = 1 }
        { prev = $0 }
        END { exit !found }'
}

# Sets up Wine's prefix (and drive C in it) when this runs first.
run >/dev/null 2>&1

# Designs that the joined paths would reach: one in a folder beside the listed one,
# and one in the root folder of drive C, where "C:NAME" leads from a folder on Z:.
mkdir listed victim
cp "$design" victim/REPORT.HMP
cp "$design" "$prefix/drive_c/$on_c.HMP"
cd listed || exit 1
# Every character that a Windows name cannot hold but a Unix name can ('/' neither can).
unsafe_names() {
    printf '%s\n' '..\victim\REPORT.HMP' "C:$on_c.HMP" 'a*b.HMP' 'a?b.HMP' '"q".HMP' 'a<b.HMP' \
        'a>b.HMP' 'a|b.HMP' "$(printf 'c\001.HMP')" "$(printf 'tab\there.HMP')"
}
unsafe_names | while IFS= read -r name; do cp "$design" "$name"; done
cp "$design" ok.HMP
before=$(cd "$work" && find . | LC_ALL=C sort)

output=$(run /t '*.HMP'; echo "status $?")
# Read from a here-document, not a pipe, so that the loop runs in this shell and
# counts its failures.
while IFS= read -r name; do
    refused "$output" "$name" || fail "$name: no path line with Input File Open Fail"
done <<EOF
$(unsafe_names)
EOF
case $output in
*"status 0") ;;
*) fail "the batch did not end with status 0" ;;
esac
count=$(printf '%s\n' "$output" | grep -c '^<')
[ "$count" -eq 11 ] || fail "$count path lines, not 11"
count=$(printf '%s\n' "$output" | grep -c 'Fail')
[ "$count" -eq 10 ] || fail "$count failure lines, not 10"
[ -s ok.MTF ] && [ -s ok.TXT ] || fail "ok.HMP was not converted"
after=$(cd "$work" && find . | LC_ALL=C sort)
expected=$(printf '%s\n./listed/ok.MTF\n./listed/ok.TXT' "$before" | LC_ALL=C sort)
[ "$after" = "$expected" ] || fail "files were made or removed; now: $after"
[ -e "$prefix/drive_c/$on_c.MTF" ] || [ -e "$prefix/drive_c/$on_c.TXT" ] &&
    fail "an output was written on drive C"
cmp -s "$design" ../victim/REPORT.HMP && cmp -s "$design" "$prefix/drive_c/$on_c.HMP" ||
    fail "a design outside the folder was changed"

# A refused name is shown as every name is, in the ANSI code page (1252 here), on both
# streams: the omega, which that code page lacks, as one '?'.
mkdir "$work/shown"
cd "$work/shown" || exit 1
cp "$design" "$(printf 'o\316\251|x.HMP')"
output=$(run '*.HMP' 2>"$work/shown.errors")
refused "$output" 'o?|x.HMP' || fail "an omega and a bar: no path line <o?|x.HMP> with Input File Open Fail"
[ "$(cat "$work/shown.errors")" = "$(printf 'vorlis: "o?|x.HMP": Input File Open Fail\r')" ] ||
    fail "an omega and a bar on standard error: $(cat "$work/shown.errors")"

cd "$work" || exit 1
ln -s loop loop
errors=$(run 'loop\*.HMP' 2>&1 >/dev/null)
case $errors in
'vorlis: cannot list "loop\": '?*) ;;
*) fail "a loop of links: $errors" ;;
esac

# The standard error of vorlis run on closed\*.HMP in the folder $1, which the user
# running it may enter but whose folder closed it may not read.
closed_folder_errors() {
    if [ "$(id -u)" -ne 0 ]; then
        (cd "$1" && run 'closed\*.HMP' 2>&1 >/dev/null)
        return
    fi
    cp "$exe" "$runner" "$1/"
    chown -R nobody "$1"
    # The first run sets up the prefix, with Wine's messages; its server goes at the end.
    su nobody -s /bin/sh -c 'cd "$1" && export HOME="$1" &&
        sh ./run-under-wine.sh "$2" "$3" "$1/prefix" vorlis.exe >/dev/null 2>&1;
        sh ./run-under-wine.sh "$2" "$3" "$1/prefix" vorlis.exe "closed\*.HMP" 2>&1 >/dev/null;
        WINEPREFIX="$1/prefix" "$3" -k' sh "$1" "$wine" "$wineserver"
}
home=$(mktemp -d)
chmod 755 "$home"
mkdir "$home/closed"
cp "$design" "$home/closed/A.HMP"
chmod 000 "$home/closed"
errors=$(closed_folder_errors "$home")
chmod 700 "$home/closed"
rm -rf "$home"
case $errors in
'vorlis: cannot list "closed\": '?*) ;;
*) fail "a folder without read permission: $errors" ;;
esac

[ "$failures" -eq 0 ] && echo "unsafe names refused, failed listings reported"
exit "$failures"
