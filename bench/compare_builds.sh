#!/usr/bin/env bash
# Two builds of vorlis, A and B, over one directory of the benchmark's designs, for a
# change whose cost is too small for the batch benchmark's spread (a system call or
# two per file): each round runs `vorlis /t "*.HMP"` of A and of B in turn, in the
# round's order (A first in odd rounds, B first in even ones), each after sync().
# Prints the median wall and CPU time (user and system) per file of each, and B's
# medians against A's; then, with strace, each build's system calls per file with /t,
# in a fresh directory and with the outputs there before (less the calls of a run that
# matches nothing).
#
#   bench/compare_builds.sh VORLIS_A VORLIS_B MAKE_DESIGNS WORK_DIRECTORY [FILES [ROUNDS]]
set -euo pipefail
if (($# < 4)); then
    echo "usage: $0 VORLIS_A VORLIS_B MAKE_DESIGNS WORK_DIRECTORY [FILES [ROUNDS]]" >&2
    exit 2
fi
builds=("$(realpath "$1")" "$(realpath "$2")")
make_designs=$(realpath "$3")
work=$4
files=${5:-10000}
rounds=${6:-20}

mkdir -p "$work"
work=$(realpath "$work")
designs="$work/designs"
rm -rf "$designs" "$work/empty"
mkdir -p "$work/empty"
"$make_designs" "$designs" "$files" >/dev/null
cd "$designs"

# One run: "wall user system" in seconds.
timed() {
    sync
    /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$1" /t "*.HMP" >/dev/null
    cat "$work/time.txt"
}

for build in "${builds[@]}"; do timed "$build" >/dev/null; done # warms the page cache
: >"$work/A.txt"
: >"$work/B.txt"
for ((round = 1; round <= rounds; ++round)); do
    if ((round % 2)); then order=(A B); else order=(B A); fi
    for which in "${order[@]}"; do
        build=${builds[0]}
        [[ $which == B ]] && build=${builds[1]}
        timed "$build" >>"$work/$which.txt"
    done
done

# The median of column `column` (1 wall, 4 user plus system) of a build's runs, in us
# per file.
median() {
    awk '{print $1, $2 + $3}' "$work/$1.txt" | awk -v c="$2" '{print $c}' | sort -g |
        awk -v n="$files" '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", 1e6 * m / n}'
}
echo "$files designs, $rounds rounds, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-6s %12s %12s\n" build "wall us/f" "cpu us/f"
for which in A B; do
    printf "%-6s %12s %12s\n" "$which" "$(median "$which" 1)" "$(median "$which" 2)"
done
awk -v aw="$(median A 1)" -v bw="$(median B 1)" -v ac="$(median A 2)" -v bc="$(median B 2)" \
    'BEGIN {printf "%-6s %12.3f %12.3f\n", "B / A", bw / aw, bc / ac}'

if ! command -v strace >/dev/null; then exit 0; fi
# The total of calls that strace -f -c counts for a run of `build` in `directory`.
calls() {
    (cd "$2" && strace -f -c -o "$work/strace.txt" "$1" /t "*.HMP" >/dev/null 2>&1) || true
    awk '$NF == "total" {print $4}' "$work/strace.txt"
}
echo "system calls per file with /t: fresh directory, outputs there before"
for which in A B; do
    build=${builds[0]}
    [[ $which == B ]] && build=${builds[1]}
    nothing=$(calls "$build" "$work/empty")
    rm -f "$designs"/*.MTF "$designs"/*.TXT
    fresh=$(calls "$build" "$designs")
    again=$(calls "$build" "$designs")
    awk -v w="$which" -v f="$fresh" -v a="$again" -v z="$nothing" -v n="$files" \
        'BEGIN {printf "%-6s %12.1f %12.1f\n", w, (f - z) / n, (a - z) / n}'
done
