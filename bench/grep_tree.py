#!/usr/bin/env python3
"""Times `zuv grep` on a package of a large tree against GNU grep over the extracted tree.

    python3 bench/grep_tree.py [--zuv build-release/cli/zuv] [--package /work/corpus/linux.zuv]
                               [--tree /work/corpus/linux-source-6.1] [--rounds 5]

The package must be `zuv create` of the tree (Debian's linux-source, about 78,000 files, is the one
the figures are given for). Each pattern runs as `zuv grep -E` at the default thread count and as
`grep -rnE` in the tree (its page cache warm after the warm-up round), interleaved round by round; the
table gives each median with its range over the rounds, and the ratio of the medians, zuv to grep.
The regular expression's match count is compared first, so that a fast wrong answer shows.
"""

import argparse
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PATTERNS = ["TODO|FIXME", "stroke.*round", r"\bkmalloc\(", "^#define [A-Z_]+_H$"]


def timed(argv, cwd=None):
    start = time.perf_counter()
    status = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    seconds = time.perf_counter() - start
    if status not in (0, 1):
        sys.exit(f"{' '.join(map(str, argv))} exited with {status}")
    return seconds


def matching_lines(argv, cwd=None):
    out = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return out.count(b"\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zuv", type=Path, default=ROOT / "build-release" / "cli" / "zuv")
    parser.add_argument("--package", type=Path, default=Path("/work/corpus/linux.zuv"))
    parser.add_argument("--tree", type=Path, default=Path("/work/corpus/linux-source-6.1"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--pattern", action="append", help="instead of the default patterns")
    args = parser.parse_args()
    zuv, package, tree = str(args.zuv), str(args.package), str(args.tree)

    for pattern in args.pattern or PATTERNS:
        ours = [zuv, "grep", "-E", pattern, package]
        theirs = ["grep", "-rnE", pattern, "."]
        counts = subprocess.run([zuv, "grep", "-E", "-c", pattern, package], stdout=subprocess.PIPE).stdout.splitlines()
        found = len(counts)
        ours_count = sum(int(line.rsplit(b":", 1)[1]) for line in counts)
        # -a: GNU grep prints the lines of binary files too, so that the counts are comparable.
        theirs_count = matching_lines(["grep", "-rnaE", pattern, "."], cwd=tree)
        times = {"zuv": [], "grep": []}
        timed(ours)
        timed(theirs, cwd=tree)
        for _ in range(args.rounds):
            times["zuv"].append(timed(ours))
            times["grep"].append(timed(theirs, cwd=tree))
        z, g = (statistics.median(times[k]) for k in ("zuv", "grep"))
        print(f"-E '{pattern}': {ours_count} lines in {found} files (grep -a: {theirs_count} lines)")
        for label, values, median in (("zuv grep -E", times["zuv"], z), ("grep -rnE", times["grep"], g)):
            print(f"  {label:<12} median {median:7.3f} s   range {min(values):7.3f} .. {max(values):7.3f} s")
        print(f"  ratio zuv / grep: {z / g:5.2f}")


if __name__ == "__main__":
    main()
