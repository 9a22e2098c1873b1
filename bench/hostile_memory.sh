#!/usr/bin/env bash
# Time and peak memory of `zuv` under hostile headers:
#   - 1 KiB packages that claim 2^31 - 1 and 100,000,000 entries must fail at once, allocating nothing
#     for the entries they claim;
#   - one entry that claims and inflates to 4 GiB must unpack with a peak well under 64 MiB.
# Usage: bench/hostile_memory.sh [BUILD_DIR]   (default: build). Needs /usr/bin/time (Debian: time).
# Writes about 4 GiB into a temporary folder, removed at the end.
set -euo pipefail
build=${1:-build}
zuv="$build/cli/zuv"
work=$(mktemp -d "${TMPDIR:-/tmp}/zuv-hostile-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/bench/make_corpus" --hostile "$work" >/dev/null

measure() {  # label, command...
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" || true
  read -r seconds kib < <(tail -n 1 "$work/time.txt")
  printf '%-34s %8s s %8s MiB   %s\n' "$label" "$seconds" "$((kib / 1024))" "$(head -c 80 "$work/err.txt" | head -n 1)"
}

measure "list, claims 2^31-1 entries" "$zuv" list "$work/claims.zuv"
measure "list, claims 100,000,000 entries" "$zuv" list "$work/fitting-claim.zuv"
measure "test, one 4 GiB entry" "$zuv" test "$work/huge.zuv"
measure "extract, one 4 GiB entry" "$zuv" extract -q -o "$work/out" "$work/huge.zuv"
ls -l "$work/out/huge/huge.bin" | awk '{print "extracted size:", $5}'
