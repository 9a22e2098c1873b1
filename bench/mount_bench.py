#!/usr/bin/env python3
"""Figures of `zuv mount` on the benchmark corpora, against `zuv extract -O` on the same entry.

    python3 bench/mount_bench.py [--rounds 3] [--zuv build-release/cli/zuv] [--data DIR] [--reads 2000]

Needs FUSE (/dev/fuse and fusermount3) and a Release build; the corpora "big" (one file of 1 GiB) and
"tiny" (100,000 files) are written by make_corpus (from the same build) into DIR (default:
$TMPDIR/zuv-bench-seed1) when missing. Measured, with rounds interleaved so that the load of the
machine falls on both sides alike:

  cat        `cat` of the 1 GiB file through a fresh mount against `zuv extract -O` of it; the ratio
             is extract's median time over cat's (1.0: as fast).
  random     after one cat (the access points exist) and with the kernel's cached pages dropped,
             random 4 KiB reads (POSIX_FADV_RANDOM, as a program reading at random asks): mean and
             99th percentile per read.
  ls -R      `zuv mount` of the 100,000-entry package, then `ls -R` of it: the time of both together.
  memory     the mount's peak resident memory (VmHWM) after the cat and the random reads, and after
             ls -R, against 64 MiB plus the access points' cache (64 MiB by default).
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
DEFAULT_ZUV = ROOT / "build-release" / "cli" / "zuv"
CACHE_MIB = 64


def fail(message):
    print(f"mount_bench.py: {message}", file=sys.stderr)
    sys.exit(1)


def timed(argv, **kwargs):
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start


def is_mounted(point):
    wanted = str(Path(point).resolve())
    with open("/proc/self/mountinfo") as mounts:
        return any(line.split()[4] == wanted for line in mounts)


def mount_pid(point):
    """The process serving the mount at `point` (the tool in the background)."""
    wanted = str(point)
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            argv = (entry / "cmdline").read_bytes().split(b"\0")
        except OSError:
            continue
        if len(argv) > 2 and argv[1] == b"mount" and argv[-2 if argv[-1] == b"" else -1] == wanted.encode():
            return int(entry.name)
    return None


def peak_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


class Mount:
    def __init__(self, zuv, package, point):
        self.point = point
        self.seconds = timed([str(zuv), "mount", str(package), str(point)])
        if not is_mounted(point):
            fail(f"{package} did not mount on {point}")
        self.pid = mount_pid(point)

    def close(self):
        subprocess.run(["fusermount3", "-u", str(self.point)], check=True)
        for _ in range(200):
            if self.pid is None or not Path(f"/proc/{self.pid}").exists():
                return
            time.sleep(0.01)


def only_file(folder):
    files = [p for p in Path(folder).rglob("*") if p.is_file()]
    if len(files) != 1:
        fail(f"expected one file below {folder}, found {len(files)}")
    return files[0]


def random_reads(path, count, size):
    fd = os.open(path, os.O_RDONLY)
    try:
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_RANDOM)
        length = os.fstat(fd).st_size
        rng = random.Random(1)
        times = []
        for _ in range(count):
            offset = rng.randrange(0, length - size) & ~4095
            start = time.perf_counter()
            if len(os.pread(fd, size, offset)) != size:
                fail("a short read")
            times.append(time.perf_counter() - start)
        return times
    finally:
        os.close(fd)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--zuv", type=Path, default=DEFAULT_ZUV)
    parser.add_argument("--data", type=Path, default=Path(tempfile.gettempdir()) / "zuv-bench-seed1")
    parser.add_argument("--reads", type=int, default=2000)
    args = parser.parse_args()

    zuv = args.zuv.resolve()
    if not zuv.exists():
        fail(f"no zuv at {zuv}: build it first (cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release)")
    make_corpus = zuv.parent.parent / "bench" / "make_corpus"
    big, tiny = args.data / "big.zuv", args.data / "tiny.zuv"
    if not big.exists() or not tiny.exists():
        args.data.mkdir(parents=True, exist_ok=True)
        subprocess.run([str(make_corpus), "--corpus", "big,tiny", "--seed", "1", str(args.data)], check=True)

    with tempfile.TemporaryDirectory(prefix="zuv-mount-bench-") as work:
        point = Path(work) / "mnt"
        point.mkdir()
        extract, cat, mounts, ls, random_means, random_p99, peaks_big, peaks_tiny = [], [], [], [], [], [], [], []
        for round_number in range(args.rounds):
            with open(os.devnull, "wb") as null:
                extract.append(timed([str(zuv), "extract", "-O", str(big)], stderr=null))
            mount = Mount(zuv, big, point)
            try:
                cat.append(timed(["cat", str(only_file(point))]))
                times = random_reads(only_file(point), args.reads, 4096)
                random_means.append(statistics.mean(times))
                random_p99.append(sorted(times)[int(len(times) * 0.99)])
                peaks_big.append(peak_kib(mount.pid) if mount.pid else 0)
            finally:
                mount.close()

            start = time.perf_counter()
            mount = Mount(zuv, tiny, point)
            try:
                mounts.append(mount.seconds)
                subprocess.run(["ls", "-R", str(point)], check=True, stdout=subprocess.DEVNULL)
                ls.append(time.perf_counter() - start)
                peaks_tiny.append(peak_kib(mount.pid) if mount.pid else 0)
            finally:
                mount.close()
            print(f"round {round_number + 1}: extract -O {extract[-1]:.2f} s, cat {cat[-1]:.2f} s, "
                  f"random 4 KiB {random_means[-1] * 1000:.2f} ms, mount+ls -R {ls[-1]:.2f} s", flush=True)

    limit_kib = (64 + CACHE_MIB) * 1024
    m = statistics.median
    print()
    print(f"cat of the 1 GiB file: {m(cat):.2f} s (range {min(cat):.2f}-{max(cat):.2f}); "
          f"zuv extract -O: {m(extract):.2f} s (range {min(extract):.2f}-{max(extract):.2f}); "
          f"speed ratio {m(extract) / m(cat):.2f} (target >= 0.7)")
    print(f"random 4 KiB reads: mean {m(random_means) * 1000:.2f} ms, p99 {m(random_p99) * 1000:.2f} ms "
          f"({args.reads} per round; target mean < 5 ms)")
    print(f"100,000 entries: mount {m(mounts):.2f} s, mount + ls -R {m(ls):.2f} s (target < 1 s)")
    print(f"peak memory: {max(peaks_big) / 1024:.1f} MiB with the 1 GiB file read, "
          f"{max(peaks_tiny) / 1024:.1f} MiB with 100,000 entries listed (limit {limit_kib / 1024:.0f} MiB)")


if __name__ == "__main__":
    main()
