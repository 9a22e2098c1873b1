#!/usr/bin/env python3
"""Figures of `zuv mount` over a real tree, against the same tree extracted, in one run.

    python3 bench/mount_tree_bench.py [--tree DIR --package PKG] [--big BIG.zuv] [--rounds 5]
                                      [--zuv build/cli/zuv] [--reads 200]

TREE is an extracted tree (for example Debian's linux-source, 78,000 files) and PKG a package of it made
with `zuv create`; the mount's copy of the tree is the one folder that PKG holds at its top. Needs FUSE
(/dev/fuse and fusermount3). Measured over one mount that stays up, with the rounds of both sides
interleaved so that the load of the machine falls on both alike, after one pass of each that warms
the kernel's caches (the mount's and the extracted tree's):

  find       `find -type f`                  target: mount <= 2 x the tree
  du         `du -sb`                        target: <= 2 x
  cat        `cat` of every file (xargs)     target: <= 1.5 x on a warm mount
  grep       `grep -rn TODO`                 target: <= 1.5 x on a warm mount

Each figure is the median of the rounds with its range, and the ratio of the medians. With --big (a
package of one entry of about 4 GiB), the entry is also read through once on a fresh mount at the
default cache (which places its access points; timed against `zuv extract -O` of it), its cached
pages are dropped, and random 4 KiB reads
(POSIX_FADV_RANDOM) are timed: median and 90th percentile per read, target median <= 10 ms; and the
mount's peak resident memory against the cache plus 32 MiB.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_CACHE_MIB = 64


def fail(message):
    print(f"mount_tree_bench.py: {message}", file=sys.stderr)
    sys.exit(1)


def timed(command, cwd=None):
    start = time.perf_counter()
    # grep's status 1 (no match) is an answer too.
    result = subprocess.run(command, shell=True, cwd=cwd, stdout=subprocess.DEVNULL)
    if result.returncode not in (0, 1):
        fail(f"{command!r} failed with status {result.returncode}")
    return time.perf_counter() - start


def is_mounted(point):
    wanted = str(Path(point).resolve())
    with open("/proc/self/mountinfo") as mounts:
        return any(line.split()[4] == wanted for line in mounts)


def status_kib(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


class Mount:
    """`zuv mount -f`, up for as long as the object is used as a context."""

    def __init__(self, zuv, package, point, options=()):
        self.point = point
        self.process = subprocess.Popen([str(zuv), "mount", "-f", *options, str(package), str(point)])
        deadline = time.time() + 120
        while not is_mounted(point):
            if self.process.poll() is not None or time.time() > deadline:
                fail(f"{package} did not mount on {point}")
            time.sleep(0.02)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        subprocess.run(["fusermount3", "-u", str(self.point)], check=True)
        self.process.wait(timeout=60)


COMMANDS = {
    "find": "find . -type f",
    "du": "du -sb .",
    "cat": "find . -type f -print0 | xargs -0 cat",
    "grep": "grep -rn TODO .",
}
TARGETS = {"find": 2.0, "du": 2.0, "cat": 1.5, "grep": 1.5}


def tree_figures(zuv, tree, package, rounds, point):
    with Mount(zuv, package, point):
        tops = [p for p in point.iterdir()]
        if len(tops) != 1 or not tops[0].is_dir():
            fail(f"{package} holds {len(tops)} things at its top, not one folder")
        mounted = tops[0]
        times = {(name, side): [] for name in COMMANDS for side in ("tree", "mount")}
        for name, command in COMMANDS.items():
            timed(command, cwd=tree)
            timed(command, cwd=mounted)
        for round_number in range(rounds):
            for name, command in COMMANDS.items():
                times[(name, "tree")].append(timed(command, cwd=tree))
                times[(name, "mount")].append(timed(command, cwd=mounted))
            print(f"round {round_number + 1}: " + ", ".join(
                f"{name} {times[(name, 'mount')][-1]:.2f}/{times[(name, 'tree')][-1]:.2f} s" for name in COMMANDS),
                flush=True)
    print()
    m = statistics.median
    for name in COMMANDS:
        tree_times, mount_times = times[(name, "tree")], times[(name, "mount")]
        ratio = m(mount_times) / m(tree_times)
        print(f"{name:5} mount {m(mount_times):.3f} s ({min(mount_times):.3f}-{max(mount_times):.3f}), "
              f"tree {m(tree_times):.3f} s ({min(tree_times):.3f}-{max(tree_times):.3f}): "
              f"{ratio:.2f} x (target <= {TARGETS[name]} x)")


def big_figures(zuv, big, reads, point):
    start = time.perf_counter()
    subprocess.run([str(zuv), "extract", "-O", str(big)], check=True, stdout=subprocess.DEVNULL)
    extract = time.perf_counter() - start
    with Mount(zuv, big, point) as mount:
        files = [p for p in point.rglob("*") if p.is_file()]
        if len(files) != 1:
            fail(f"expected one file in {big}, found {len(files)}")
        start = time.perf_counter()
        subprocess.run(["cat", str(files[0])], check=True, stdout=subprocess.DEVNULL)
        through = time.perf_counter() - start
        fd = os.open(files[0], os.O_RDONLY)
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_RANDOM)
            length = os.fstat(fd).st_size
            rng = random.Random(1)
            times = []
            for _ in range(reads):
                offset = rng.randrange(0, length - 4096) & ~4095
                start = time.perf_counter()
                if len(os.pread(fd, 4096, offset)) != 4096:
                    fail("a short read")
                times.append(time.perf_counter() - start)
        finally:
            os.close(fd)
        peak = status_kib(mount.process.pid, "VmHWM")
    times.sort()
    print(f"the {length / 2**30:.2f} GiB entry read through in {through:.1f} s, zuv extract -O {extract:.1f} s "
          f"({extract / through:.2f} x its speed); random 4 KiB reads: "
          f"median {statistics.median(times) * 1000:.2f} ms, p90 {times[int(len(times) * 0.9)] * 1000:.2f} ms, "
          f"range {times[0] * 1000:.2f}-{times[-1] * 1000:.2f} ms over {reads} (target median <= 10 ms)")
    print(f"peak memory of that mount: {peak / 1024:.1f} MiB (bound: the cache {DEFAULT_CACHE_MIB} MiB + 32 MiB)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tree", type=Path)
    parser.add_argument("--package", type=Path)
    parser.add_argument("--big", type=Path)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--reads", type=int, default=200)
    parser.add_argument("--zuv", type=Path, default=ROOT / "build" / "cli" / "zuv")
    args = parser.parse_args()
    if (args.tree is None) != (args.package is None) or (args.tree is None and args.big is None):
        fail("give --tree with --package, or --big, or all three")
    zuv = args.zuv.resolve()
    if not zuv.exists():
        fail(f"no zuv at {zuv}: build it first")
    with tempfile.TemporaryDirectory(prefix="zuv-mount-tree-bench-") as work:
        point = Path(work) / "mnt"
        point.mkdir()
        if args.tree:
            tree_figures(zuv, args.tree.resolve(), args.package.resolve(), args.rounds, point)
        if args.big:
            big_figures(zuv, args.big.resolve(), args.reads, point)


if __name__ == "__main__":
    main()
