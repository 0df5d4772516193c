#!/bin/sh
# replay.sh <fuzz target> <folder>...: runs the target once on every file of the folders (missing
# folders count as empty) and fails when any input crashes, hangs or leaks.
set -eu
target=$1
shift
inputs=$(mktemp)
trap 'rm -f "$inputs"' EXIT
for folder in "$@"; do
    [ -d "$folder" ] && find "$folder" -type f ! -name '.*' -print >>"$inputs"
done
count=$(wc -l <"$inputs")
if [ "$count" -eq 0 ]; then
    echo "no inputs for $target"
    exit 0
fi
echo "replaying $count inputs through $(basename "$target")"
# One process per batch of files: libFuzzer runs each file given by name exactly once.
tr '\n' '\0' <"$inputs" | xargs -0 "$target" -timeout=10 -rss_limit_mb=2048
