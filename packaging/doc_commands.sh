#!/usr/bin/env bash
# Runs the commands that the documentation prints, as printed: the README's try-it
# block (the sh block under "## Usage") and the man page's EXAMPLES, less the Windows
# ones that close the section. Each runs in a temporary folder of its own that holds
# the example designs, with VORLIS first on the PATH as `vorlis`; every command must
# write nothing to standard error, and afterwards every design there must have its
# MTF file (but the README's source copies in examples/). Exits non-zero, naming the command, when one does not work.
#   doc_commands.sh VORLIS SOURCE_DIR
set -euo pipefail
vorlis=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$vorlis" "$work/bin/vorlis"
export PATH="$work/bin:$PATH"

fail() { echo "doc_commands: $*" >&2; exit 1; }

# Runs the lines of $2 one by one in bash, in the folder $1 (a `cd` carries over).
run_commands() {
    local folder=$1 commands=$2 line
    [[ -n $commands ]] || fail "no commands found in $3"
    : >"$work/script"
    while IFS= read -r line; do
        [[ -z $line ]] && continue
        printf 'echo %q >&3\n{ %s\n} 2>>%q || exit 1\nif [[ -s %q ]]; then exit 1; fi\n' \
            "$line" "$line" "$work/stderr" "$work/stderr" >>"$work/script"
    done <<<"$commands"
    : >"$work/stderr"
    if ! (cd "$folder" && bash "$work/script" 3>"$work/last" >/dev/null); then
        fail "$3: \"$(tail -n 1 "$work/last")\" failed: $(cat "$work/stderr")"
    fi
    # Every design has its MTF file (the name less its last four characters, and .MTF),
    # but the copies in examples/ that the README's block copies from.
    local design
    while IFS= read -r -d '' design; do
        [[ -f "${design%????}.MTF" ]] || fail "$3: no MTF file for $design"
    done < <(find "$folder" -path "$folder/examples" -prune -o -iname '*.hmp' -print0)
}

# The README: its block begins in a folder that holds examples/.
readme_commands=$(awk '/^## /{usage = ($0 == "## Usage")} usage && /^```sh$/{block = 1; next}
    block && /^```$/{exit} block' "$source_dir/README.md")
mkdir "$work/readme"
cp -r "$source_dir/examples" "$work/readme/"
run_commands "$work/readme" "$readme_commands" README.md

# The man page: its examples name designs/, a file "My Mech File.hmp" and the designs
# of the current folder. Roff's \e is a backslash and \& nothing.
man_commands=$(awk '/^\.SH /{examples = ($0 == ".SH EXAMPLES")} examples && /^On Windows/{exit}
    examples && /^\.EX$/{block = 1; next} /^\.EE$/{block = 0} examples && block' \
    "$source_dir/vorlis.1" | sed -e 's/\\e/\\/g' -e 's/\\&//g')
mkdir -p "$work/man/designs"
cp "$source_dir"/examples/*.HMP "$work/man/designs/"
cp "$source_dir"/examples/*.HMP "$work/man/"
cp "$source_dir/examples/WARDEN.HMP" "$work/man/My Mech File.hmp"
run_commands "$work/man" "$man_commands" vorlis.1
echo "doc_commands: the README's and the man page's commands work as printed"
