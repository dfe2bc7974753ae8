#!/usr/bin/env bash
# The bash completion of vorlis, run without a terminal: each case sets the words of a
# command line as bash would, calls the completion function, and compares what it
# offers (sorted) with the expected words, in a folder made here:
#   A.HMP b.hmp c.Hmp "with blank.HMP" notes.txt HMPLIKE sub/ sub/D.HMP sub/deeper/
#   odd.hmp/ (a folder)
#   completion_test.sh COMPLETION_FILE
set -u
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch A.HMP b.hmp c.Hmp "with blank.HMP" notes.txt HMPLIKE
mkdir -p sub/deeper odd.hmp
touch sub/D.HMP sub/e.txt

# shellcheck source=/dev/null
source "$completion"
[[ $(complete -p vorlis) == *"-F _vorlis"* ]] || { echo "vorlis has no completion"; exit 1; }

# Sets the words of LINE as bash would and completes its last word ('' for a new word
# after a blank); the offers, sorted, are joined with | into $offered.
complete_line() {
    eval "COMP_WORDS=($1)"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vorlis
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|')
}

failures=0
fail() {
    echo "FAIL: [$1]"
    echo "  expected: $2"
    echo "  offered:  $offered"
    failures=$((failures + 1))
}
# expect LINE "EXPECTED|OFFERS|SORTED": exactly these.
expect() {
    complete_line "$1"
    [[ $offered == "$2" ]] || fail "$1" "$2"
}
# expect_among LINE WORD: WORD is one of the offers (where the rest is the machine's).
expect_among() {
    complete_line "$1"
    [[ "|$offered|" == *"|$2|"* ]] || fail "$1" "$2 among the offers"
}

# A new first word: the two options, the switch, the folders and the HMP files in any
# case, nothing else (not notes.txt, not HMPLIKE).
expect "vorlis ''" "--help|--version|/t|A.HMP|b.hmp|c.Hmp|odd.hmp|sub|with blank.HMP"
# After /t: no options, no second /t.
expect "vorlis /t ''" "A.HMP|b.hmp|c.Hmp|odd.hmp|sub|with blank.HMP"
# After a filespec: the switch again, as it may stand anywhere, but no options.
expect "vorlis A.HMP ''" "/t|A.HMP|b.hmp|c.Hmp|odd.hmp|sub|with blank.HMP"
# A word begun with a dash: the options only, and only as the first word.
expect "vorlis -" "--help|--version"
expect "vorlis --v" "--version"
expect "vorlis /t --" ""
# The switch is completed from its slash.
expect_among "vorlis /" "/t"
expect_among "vorlis A.HMP /" "/t"
# Letters begin the names in any case of the extension; a folder's contents.
expect "vorlis b" "b.hmp"
expect "vorlis w" "with blank.HMP"
expect "vorlis sub/" "sub/D.HMP|sub/deeper"
expect "vorlis /t sub/d" "sub/deeper"
expect "vorlis x" ""

if ((failures)); then
    echo "$failures completion cases failed"
    exit 1
fi
echo "completion: every case offered what was expected"
