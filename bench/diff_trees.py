#!/usr/bin/env python3
"""Times `zuv diff` against `diff -rq` of the trees that extracting both packages makes.

    flock /tmp/zuv-heavy.lock python3 bench/diff_trees.py [--zuv build/cli/zuv] [--baseline OTHER/zuv]
        [--package /work/corpus/linux.zuv] [--data /tmp/zuv-diff-bench] [--rounds 5] [--only NAME,...]

The trees come from one package of a large tree (Debian's linux-source, about 78,000 files), written
once into --data and kept there for later runs:
  old       the package's tree, extracted
  new       the same tree under another top folder, with every 28th file changed, stored again: most
            files are stored alike, so that diff tells them apart from their stored bytes
  new-l1    `new` stored at level 1: every file is stored otherwise and must be inflated
  first     16 files of 64 MiB on each side that differ in their first byte: each pair is compared
            only up to there
  json      two packages of 200,000 one-byte files under names that all differ, and the same one
            twice: what --json holds for each difference, against -q
Every command runs once as a warm-up, then --rounds times interleaved (A B C, A B C, ...), so that the
noise of a shared machine falls on all alike. The table gives each command's median and range of
wall-clock time, its median CPU time and peak RSS, and the median's ratio to the reference of its
group (`diff -rq`, or `-q` for memory). With --baseline, each zuv command runs with that binary too;
a zuv that does not compare below two top folders of other names lists every path of `changes` and
`inflated` as added and removed, and inflates nothing there.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

CHANGE_EVERY = 28


def run(argv, ok=(0,)):
    """Wall seconds, CPU seconds and peak RSS in MiB of one run. The CPU time and the peak come from
    GNU time (Debian: time): a child forked from this script would start its count of resident memory
    from the script's own."""
    with tempfile.NamedTemporaryFile("r") as usage:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", usage.name, *map(str, argv)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
        if done.returncode not in ok:
            sys.exit(f"{' '.join(map(str, argv))} exited with {done.returncode}: {done.stderr[-500:]!r}")
        user, system, peak = usage.read().split()[-3:]
    return wall, float(user) + float(system), int(peak) / 1024


def output(argv):
    return subprocess.run(argv, capture_output=True, text=True, errors="replace").stdout


def prepare(zuv, package, data, wanted):
    """The trees and packages of the groups `wanted`, made once."""
    data.mkdir(parents=True, exist_ok=True)
    top = json.loads(output([zuv, "list", "--json", package]))["entries"][0]["name"].split("/", 1)[0]
    old, new = data / "old", data / "new"
    if {"changes", "inflated"} & wanted and not (data / "new.zuv").exists():
        print("extracting and changing the trees ...", flush=True)
        for tree in (old, new):
            shutil.rmtree(tree, ignore_errors=True)
            subprocess.run([zuv, "extract", "-q", "-o", tree, package], check=True)
        # The package folder is named after the package; the tree lies below it.
        old_top = old / package.stem / top
        new_top = new / package.stem / (top + "-changed")
        (new / package.stem / top).rename(new_top)
        files = sorted(p for p in new_top.rglob("*") if p.is_file() and not p.is_symlink())
        for index, path in enumerate(files):
            if index % CHANGE_EVERY == 0:
                with open(path, "ab") as f:
                    f.write(b"\n/* changed */\n")
        subprocess.run([zuv, "create", "-q", "-o", data / "old.zuv", "-C", old_top.parent, old_top.name], check=True)
        subprocess.run([zuv, "create", "-q", "-l", "1", "-o", data / "new-l1.zuv", "-C", new_top.parent,
                        new_top.name], check=True)
        subprocess.run([zuv, "create", "-q", "-o", data / "new.zuv", "-C", new_top.parent, new_top.name], check=True)
    old_top = old / package.stem / top
    new_top = new / package.stem / (top + "-changed")

    first = data / "first"
    if "first" in wanted and not (first / "b.zuv").exists():
        print("writing the trees whose files differ in their first byte ...", flush=True)
        block = bytes(range(256)) * 4096  # 1 MiB
        for side, lead in (("a", b"A"), ("b", b"B")):
            folder = first / side / "big"
            folder.mkdir(parents=True, exist_ok=True)
            for i in range(16):
                with open(folder / f"f{i:02d}.bin", "wb") as f:
                    f.write(lead)
                    for _ in range(64):
                        f.write(block)
            subprocess.run([zuv, "create", "-q", "-o", first / f"{side}.zuv", "-C", first / side, "big"], check=True)

    many = data / "json"
    if "json" in wanted and not (many / "b.zuv").exists():
        print("writing the trees of 200,000 files ...", flush=True)
        for side in ("a", "b"):
            for d in range(200):
                folder = many / side / "t" / f"d{d:03d}"
                folder.mkdir(parents=True, exist_ok=True)
                for i in range(1000):
                    (folder / f"{side}{i:03d}").write_bytes(b"x")
            subprocess.run([zuv, "create", "-q", "-o", many / f"{side}.zuv", "-C", many / side, "t"], check=True)
    return old_top, new_top


def measure(groups, rounds):
    """groups: name -> (reference label, {label: (argv, ok)}). Returns name -> label -> samples."""
    samples = {name: {label: [] for label in commands} for name, (_, commands) in groups.items()}
    for name, (_, commands) in groups.items():
        for argv, ok in commands.values():
            run(argv, ok)
    for _ in range(rounds):
        for name, (_, commands) in groups.items():
            for label, (argv, ok) in commands.items():
                samples[name][label].append(run(argv, ok))
    return samples


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = Path(__file__).resolve().parent.parent
    parser.add_argument("--zuv", type=Path, default=root / "build" / "cli" / "zuv")
    parser.add_argument("--baseline", type=Path, help="another zuv, timed beside --zuv")
    parser.add_argument("--package", type=Path, default=Path("/work/corpus/linux.zuv"))
    parser.add_argument("--data", type=Path, default=Path("/tmp/zuv-diff-bench"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", default="", help="groups to run: changes,inflated,first,json")
    args = parser.parse_args()
    zuv = args.zuv.resolve()
    wanted = set(args.only.split(",")) if args.only else {"changes", "inflated", "first", "json"}
    old_top, new_top = prepare(zuv, args.package, args.data, wanted)
    d = args.data
    different = (0, 1)

    binaries = {"zuv": zuv}
    if args.baseline:
        binaries["baseline"] = args.baseline.resolve()

    def zuv_commands(arguments, ok=different):
        shown = " ".join(a.name if isinstance(a, Path) else a for a in arguments)
        return {f"{name} {shown}": ([binary, *arguments], ok) for name, binary in binaries.items()}

    rq = ["diff", "-rq"]
    groups = {
        "changes": ("diff -rq", {"diff -rq": ([*rq, old_top, new_top], different),
                                 **zuv_commands(["diff", "-q", d / "old.zuv", d / "new.zuv"]),
                                 **zuv_commands(["diff", d / "old.zuv", d / "new.zuv"])}),
        "inflated": ("diff -rq", {"diff -rq": ([*rq, old_top, new_top], different),
                                  **zuv_commands(["diff", "-q", d / "old.zuv", d / "new-l1.zuv"]),
                                  **zuv_commands(["diff", "-j", "1", d / "old.zuv", d / "new-l1.zuv"])}),
        "first": ("diff -rq", {"diff -rq": ([*rq, d / "first" / "a" / "big", d / "first" / "b" / "big"], different),
                               **zuv_commands(["diff", "-q", d / "first" / "a.zuv", d / "first" / "b.zuv"]),
                               **zuv_commands(["diff", d / "first" / "a.zuv", d / "first" / "b.zuv"])}),
        "json": ("zuv diff -q (all differ)", {
            **{f"{name} diff -q (all differ)": ([b, "diff", "-q", d / "json" / "a.zuv", d / "json" / "b.zuv"], different)
               for name, b in binaries.items()},
            **{f"{name} diff --json (all differ)": ([b, "diff", "--json", d / "json" / "a.zuv", d / "json" / "b.zuv"],
                                                    different) for name, b in binaries.items()},
            **{f"{name} diff --json (the same)": ([b, "diff", "--json", d / "json" / "a.zuv", d / "json" / "a.zuv"],
                                                  different) for name, b in binaries.items()}}),
    }
    groups = {name: group for name, group in groups.items() if name in wanted}

    # zuv diff and diff -rq must agree on what changed before their times mean anything.
    if "changes" in groups or "inflated" in groups:
        expected = len(output([*rq, old_top, new_top]).splitlines())
        for package in ("new.zuv", "new-l1.zuv"):
            lines = output([zuv, "diff", d / "old.zuv", d / package]).splitlines()
            found = sum(1 for line in lines if line[:2] in ("+ ", "- ", "M "))
            print(f"diff -rq: {expected} lines; zuv diff old.zuv {package}: {found} differences", flush=True)

    samples = measure(groups, args.rounds)
    print(f"\nmedians of {args.rounds} rounds (range of wall time), on {os.cpu_count()} cores")
    for name, (reference, _) in groups.items():
        print(f"\n{name}")
        wall_reference = statistics.median(s[0] for s in samples[name][reference])
        rss_reference = statistics.median(s[2] for s in samples[name][reference])
        for label, runs in samples[name].items():
            wall = [s[0] for s in runs]
            cpu = statistics.median(s[1] for s in runs)
            rss = statistics.median(s[2] for s in runs)
            print(f"  {label[:58]:<58} {statistics.median(wall):8.2f} s ({min(wall):.2f}-{max(wall):.2f})"
                  f"  {statistics.median(wall) / wall_reference:5.2f} x   cpu {cpu:7.2f} s   rss {rss:7.1f} MiB"
                  f"  {rss / rss_reference:5.2f} x")


if __name__ == "__main__":
    main()
