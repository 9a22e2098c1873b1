#!/usr/bin/env python3
"""Times `zuv diff` and `zuv grep` against the commands they are held to.

    python3 bench/diff_grep.py [--zuv build-diffgrep-release/cli/zuv] [--make-corpus PATH]
                               [--data DIR] [--rounds 7] [--jobs 1,2,4] [--pattern TEXT]

diff: two packages of 100,000 files (made with `zuv create` from a generated tree, then again after 10
of its files changed, so that the other files' stored bytes are the same) against `zuv list` of both.
grep: a fixed-string search over the "mixed" corpus (make_corpus --corpus mixed) against
`zuv extract -O mixed.zuv >/dev/null`. Every command runs once as a warm-up, then --rounds times
interleaved (A B C, A B C, ...); the table gives medians and each median's ratio to the reference.
The machine may be shared: the interleaving spreads its noise over every command alike.
"""

import argparse
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def timed(argv, ok=(0,)):
    start = time.perf_counter()
    status = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).returncode
    seconds = time.perf_counter() - start
    if status not in ok:
        sys.exit(f"{' '.join(map(str, argv))} exited with {status}")
    return seconds


def make_tree(folder, files, seed):
    rng = random.Random(seed)
    words = ["alpha", "beta", "gamma", "delta", "sound", "map", "level", "player", "texture", "script"]
    for i in range(files):
        path = folder / f"d{i // 100:04d}" / f"f{i % 100:02d}.txt"
        path.parent.mkdir(parents=True, exist_ok=True)
        size = int(200 * (4096 / 200) ** rng.random())
        text = " ".join(rng.choice(words) for _ in range(size // 6))
        path.write_text(text + "\n")


def diff_packages(zuv, data):
    old, new = data / "diff-old.zuv", data / "diff-new.zuv"
    if old.exists() and new.exists():
        return old, new
    tree = data / "diff-tree"
    print("writing a tree of 100,000 files and its two packages ...", flush=True)
    make_tree(tree, 100_000, 1)
    subprocess.run([zuv, "create", "-q", "-o", old, "-C", data, tree.name], check=True)
    for i in range(10):  # five grow, five keep their size with other bytes
        path = tree / f"d{i * 997 % 1000:04d}" / f"f{i:02d}.txt"
        text = path.read_text()
        path.write_text(text + "changed\n" if i < 5 else text.swapcase())
    subprocess.run([zuv, "create", "-q", "-o", new, "-C", data, tree.name], check=True)
    return old, new


def measure(commands, rounds):
    """commands: label -> list of argv lists run one after another (the time is their sum)."""
    def once(parts):
        return sum(timed(argv, ok) for argv, ok in parts)
    for parts in commands.values():
        once(parts)
    times = {label: [] for label in commands}
    for _ in range(rounds):
        for label, parts in commands.items():
            times[label].append(once(parts))
    return {label: statistics.median(t) for label, t in times.items()}


def table(title, medians, reference):
    print(f"\n{title}")
    for label, median in medians.items():
        print(f"  {label:<44} {median * 1000:9.1f} ms   {median / medians[reference]:5.2f} x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zuv", type=Path, default=ROOT / "build-diffgrep-release" / "cli" / "zuv")
    parser.add_argument("--make-corpus", type=Path, default=ROOT / "build-diffgrep-release" / "bench" / "make_corpus")
    parser.add_argument("--data", type=Path, default=Path(tempfile.gettempdir()) / "zuv-bench-diffgrep")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--jobs", default="1,2,4")
    parser.add_argument("--pattern", default="player texture")
    args = parser.parse_args()
    args.data.mkdir(parents=True, exist_ok=True)
    zuv = str(args.zuv)
    jobs = [int(j) for j in args.jobs.split(",")]

    old, new = diff_packages(zuv, args.data)
    status = subprocess.run([zuv, "diff", old, new], capture_output=True, text=True)
    changed = [line for line in status.stdout.splitlines() if line.startswith("M ")]
    if status.returncode != 1 or len(changed) != 10:
        sys.exit(f"zuv diff should list 10 changed files:\n{status.stdout}{status.stderr}")
    diff = {"zuv list OLD; zuv list NEW": [([zuv, "list", old], (0,)), ([zuv, "list", new], (0,))]}
    for j in jobs:
        diff[f"zuv diff -j {j} OLD NEW"] = [([zuv, "diff", "-j", str(j), old, new], (1,))]
    table("diff of two 100,000-file packages that differ in 10 files", measure(diff, args.rounds),
          "zuv list OLD; zuv list NEW")

    mixed = args.data / "mixed.zuv"
    if not mixed.exists():
        subprocess.run([args.make_corpus, "--corpus", "mixed", "--seed", "1", args.data], check=True)
    grep = {"zuv extract -O mixed.zuv": [([zuv, "extract", "-O", mixed], (0,))]}
    for j in jobs:
        grep[f"zuv grep -j {j} '{args.pattern}' mixed.zuv"] = [([zuv, "grep", "-j", str(j), args.pattern, mixed], (0, 1))]
    grep[f"zuv grep -j 1 -c -i '{args.pattern}' mixed.zuv"] = [([zuv, "grep", "-j", "1", "-c", "-i", args.pattern, mixed], (0, 1))]
    table("fixed-string grep over the mixed corpus", measure(grep, args.rounds), "zuv extract -O mixed.zuv")


if __name__ == "__main__":
    main()
