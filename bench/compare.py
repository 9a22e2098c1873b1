#!/usr/bin/env python3
"""Times `zuv` against bsdtar, 7z and unzip on the benchmark corpora, side by side.

    python3 bench/compare.py [--rounds 5] [--corpus mixed,tiny,big] [--seed 1]
                             [--zuv build-release/cli/zuv] [--zuv-other PATH] [--jobs 1,2]
                             [--data DIR] [--markdown FILE]

Each corpus is the same files as NAME.zuv (for zuv) and NAME.zip (for the peers), written by
make_corpus into DIR (default: $TMPDIR/zuv-bench-seed<N>) when missing. Before any timing, every
extractor's tree is compared with bsdtar's: zuv's must be the same, byte for byte and name for name,
or the run stops; a peer that differs is reported. Then each command runs once as a warm-up and
--rounds times interleaved (A B C D, A B C D, ...), with its output folder cleared outside the timed
part and its output sent to /dev/null. The table gives each command's median wall time, its range,
its peak resident memory, and the ratio of each zuv's median to the others'. The lean reference
(bench/lean_reference.cpp, built beside zuv when libdeflate-dev is installed) is timed with them: the
least a single-threaded program does to list or unpack a package, each file written in place under its
name, without zuv's guarantees. `--jobs 1,2,4` adds a row per thread count. The work "create" packs
the corpus's files (unpacked once by bsdtar, outside the timing) with `zuv create` against
`bsdtar -a -cf x.zip`, both at deflate level 6.

With the default --zuv and no binary there, the Release build is made first:
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_TESTS=OFF
    cmake --build build-release --target zuv make_corpus lean_reference
"""

import argparse
import datetime
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_ZUV = ROOT / "build-release" / "cli" / "zuv"
CORPORA = ("mixed", "tiny", "big")
PEERS = ("bsdtar", "7z", "unzip")
TIME = "/usr/bin/time"  # GNU time (Debian: time), for the peak memory


class Command:
    """One command line of the comparison; `argv` makes it for a package and an output folder."""

    def __init__(self, label, argv, zuv_label=None, own_folder=False):
        self.label = label
        self.argv = argv
        self.zuv_label = zuv_label  # set for zuv's own commands: the column its ratios go in
        # Makes the package's folder itself, as zuv does (the peers unpack straight into theirs).
        self.own_folder = own_folder or zuv_label is not None
        self.seconds = []
        self.peak_kib = 0
        self.note = ""


def fail(message):
    print(f"compare.py: {message}", file=sys.stderr)
    sys.exit(1)


def run(argv, log):
    """Runs argv with stdout to /dev/null; returns (seconds, peak KiB). Fails loudly on a non-zero exit.

    The peak comes from /usr/bin/time, not from this script's own wait4: a child forked from here starts
    its count of resident memory from this script's, which the tree checks make large."""
    peak_file = Path(log).with_suffix(".peak")
    with open(log, "wb") as err:
        start = time.perf_counter()
        status = subprocess.run([TIME, "-f", "%M", "-o", peak_file, *argv], stdout=subprocess.DEVNULL, stderr=err).returncode
        seconds = time.perf_counter() - start
    if status != 0:
        tail = Path(log).read_text(errors="replace")[-2000:]
        fail(f"{' '.join(map(str, argv))} exited with {status}:\n{tail}")
    return seconds, int(peak_file.read_text().split()[-1])  # KiB


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)


def tree(folder):
    """Relative path -> None for a folder, size for a file; anything else is named as such."""
    found = {}
    for here, dirs, files in os.walk(folder):
        rel = Path(here).relative_to(folder)
        for d in dirs:
            found[str(rel / d)] = None
        for f in files:
            p = Path(here) / f
            found[str(rel / f)] = p.stat().st_size if p.is_file() and not p.is_symlink() else "not a plain file"
    return found


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def tree_difference(mine, theirs):
    """None when the two trees hold the same names and bytes; otherwise the first few differences."""
    a, b = tree(mine), tree(theirs)
    problems = [f"only in {mine}: {n}" for n in sorted(a.keys() - b.keys())[:5]]
    problems += [f"only in {theirs}: {n}" for n in sorted(b.keys() - a.keys())[:5]]
    for name in sorted(a.keys() & b.keys()):
        if len(problems) >= 10:
            break
        if a[name] != b[name]:
            problems.append(f"{name}: {a[name]} here, {b[name]} there")
        elif a[name] is not None and not same_bytes(mine / name, theirs / name):
            problems.append(f"{name}: other bytes")
    return "\n  ".join(problems) if problems else None


def git_commit():
    try:
        commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True, text=True, check=True).stdout.strip()
        dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"], capture_output=True, text=True).stdout.strip()
        return commit + (" (with uncommitted changes)" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def ensure_release_build(zuv):
    if zuv.exists():
        return
    if zuv != DEFAULT_ZUV:
        fail(f"{zuv} does not exist; build it first")
    build = DEFAULT_ZUV.parent.parent
    print(f"Making the Release build in {build} ...", flush=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DZUV_BUILD_TESTS=OFF"], check=True)
    subprocess.run(["cmake", "--build", build, "--target", "zuv", "make_corpus", "lean_reference"], check=True)


def ensure_corpora(make_corpus, corpora, seed, data):
    missing = [c for c in corpora if not ((data / f"{c}.zuv").exists() and (data / f"{c}.zip").exists())]
    if not missing:
        return
    if not make_corpus.exists():
        fail(f"{make_corpus} does not exist; build the target make_corpus, or name it with --make-corpus")
    print(f"Writing the corpora {', '.join(missing)} (seed {seed}) into {data} ...", flush=True)
    subprocess.run([make_corpus, "--corpus", ",".join(missing), "--seed", str(seed), data], check=True)


def zuv_variants(args):
    """(label, binary, extra extract arguments) for each zuv compared; the first is the main one."""
    binaries = [("zuv", Path(args.zuv))]
    if args.zuv_other:
        binaries.append(("zuv-other", Path(args.zuv_other)))
    variants = []
    for label, binary in binaries:
        if args.jobs:
            variants += [(f"{label} -j {j}", binary, ["-j", j]) for j in args.jobs.split(",")]
        else:
            variants.append((label, binary, []))
    return variants


def reference_commands(reference, argv):
    """The lean reference's row, where it was built."""
    return [Command("lean reference", argv, own_folder=True)] if reference and reference.exists() else []


def extract_commands(variants, pkg, archive, reference):
    commands = [Command(f"{label} extract", lambda o, b=binary, e=extra: [b, "extract", "-q", *e, "-o", o, pkg], label)
                for label, binary, extra in variants]
    commands += reference_commands(reference, lambda o: [reference, "extract", pkg, o])
    commands += [
        Command("bsdtar -xf", lambda o: ["bsdtar", "-xf", archive, "-C", o]),
        Command("7z x -y", lambda o: ["7z", "x", "-y", f"-o{o}", archive]),
        Command("unzip -q -o", lambda o: ["unzip", "-q", "-o", archive, "-d", o]),
    ]
    return commands


def listing_commands(variants, pkg, archive, json, reference):
    binaries = list(dict.fromkeys((label.split(" -j ")[0], binary) for label, binary, _ in variants))
    flag = ["--json"] if json else []
    commands = [Command(f"{label} list{' --json' if json else ''}", lambda o, b=binary: [b, "list", *flag, pkg], label)
                for label, binary in binaries]
    # The JSON listing carries every field of every entry, so its peers are their verbose listings.
    peers = ([("bsdtar -tvf", ["bsdtar", "-tvf"]), ("7z l -slt", ["7z", "l", "-slt"]), ("unzip -v", ["unzip", "-v"])] if json
             else [("bsdtar -tf", ["bsdtar", "-tf"]), ("7z l", ["7z", "l"]), ("unzip -l", ["unzip", "-l"])])
    commands += reference_commands(reference, lambda o: [reference, "list", *flag, pkg])
    return commands + [Command(label, lambda o, a=argv: [*a, archive]) for label, argv in peers]


def create_commands(variants, tree):
    """Packing the corpus's tree: zuv create against bsdtar writing a zip at the same deflate level (6)."""
    commands = [Command(f"{label} create", lambda o, b=binary, e=extra: [b, "create", "-q", *e, "-o", o / "x.zuv", "-C", tree, "."], label)
                for label, binary, extra in variants]
    commands.append(Command("bsdtar -a -cf x.zip", lambda o: ["bsdtar", "-a", "-cf", o / "x.zip", "-C", tree, "."]))
    return commands


def check_trees(corpus, commands, work):
    """Runs each extractor once (its warm-up) and compares its tree with bsdtar's, one tree at a time."""
    reference = next(c for c in commands if c.label == "bsdtar -xf")
    reference_tree = work / "check" / "bsdtar"
    fresh(reference_tree)
    run(reference.argv(reference_tree), work / "stderr.txt")
    for c in commands:
        if c is reference:
            continue
        folder = work / "check" / "other"
        fresh(folder)
        run(c.argv(folder), work / "stderr.txt")
        # zuv makes the package's folder itself; the peers unpack straight into theirs.
        difference = tree_difference(folder / corpus if c.own_folder else folder, reference_tree)
        if difference and c.zuv_label:
            fail(f"{corpus}: the tree of `{c.label}` is not bsdtar's:\n  {difference}")
        if difference:
            c.note = "tree differs from bsdtar's"
            print(f"warning: {corpus}: the tree of `{c.label}` is not bsdtar's:\n  {difference}", file=sys.stderr)
        shutil.rmtree(folder)
    shutil.rmtree(work / "check")


def measure(commands, rounds, work, extracting):
    """Interleaved rounds: every command once per round, in the same order."""
    out = work / "out"
    for r in range(rounds + (0 if extracting else 1)):
        for c in commands:
            fresh(out)
            # The removal of the last output is written out first, so that its work does not fall into
            # the timing of the next command.
            os.sync()
            seconds, peak = run(c.argv(out), work / "stderr.txt")
            if extracting or r > 0:  # the extractors' warm-up was the tree check
                c.seconds.append(seconds)
                c.peak_kib = max(c.peak_kib, peak)
    shutil.rmtree(out, ignore_errors=True)


def rows(results, zuv_labels):
    """The table's cells: work, command, median, range, peak MiB, then one ratio per zuv."""
    table = []
    for work, commands in results:
        medians = {c.zuv_label: statistics.median(c.seconds) for c in commands if c.zuv_label}
        for i, c in enumerate(commands):
            median = statistics.median(c.seconds)
            ratios = [f"{medians[z] / median:.2f}" if z in medians and z != c.zuv_label else "" for z in zuv_labels]
            table.append([work if i == 0 else "", c.label + (f" ({c.note})" if c.note else ""), f"{median:.3f} s",
                          f"{min(c.seconds):.3f}–{max(c.seconds):.3f}", f"{c.peak_kib / 1024:.1f}", *ratios])
    return table


def print_table(header, table):
    widths = [max(len(r[i]) for r in [header, *table]) for i in range(len(header))]
    for r in [header, *table]:
        print("  ".join(cell.ljust(w) if i < 2 else cell.rjust(w) for i, (cell, w) in enumerate(zip(r, widths))))


def markdown(header, table, preamble):
    lines = [preamble, "", "| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(c.replace("|", "\\|") for c in r) + " |" for r in table]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=5, help="timed runs of each command (default 5)")
    parser.add_argument("--corpus", default="mixed,tiny,big", help="comma-separated: mixed, tiny, big")
    parser.add_argument("--seed", type=int, default=1, help="the corpora's seed (default 1)")
    parser.add_argument("--zuv", default=str(DEFAULT_ZUV), help="the zuv binary (default: build-release/cli/zuv)")
    parser.add_argument("--zuv-other", help="a second zuv binary, timed beside the first")
    parser.add_argument("--jobs", help="comma-separated thread counts; each becomes a `zuv extract -j N` (and create) row")
    parser.add_argument("--reference", help="the lean reference (default: bench/lean_reference of --zuv's build)")
    parser.add_argument("--make-corpus", help="the corpus generator (default: bench/make_corpus of --zuv's build)")
    parser.add_argument("--data", help="folder of the corpora (default: $TMPDIR/zuv-bench-seed<N>)")
    parser.add_argument("--works", default="extract,list,json,create",
                        help="comma-separated: extract, list, json, create")
    parser.add_argument("--markdown", help="also write the table as Markdown to this file")
    args = parser.parse_args()

    corpora = [c for c in args.corpus.split(",") if c]
    works = [w for w in args.works.split(",") if w]
    if not set(corpora) <= set(CORPORA) or not set(works) <= {"extract", "list", "json", "create"} or args.rounds < 1:
        parser.error("unknown corpus or work, or fewer than one round")
    for tool in (*PEERS, TIME):
        if not shutil.which(tool):
            fail(f"{tool} is missing; `bash scripts/setup.sh --bench` installs it")

    zuv = Path(args.zuv).resolve()
    make_corpus = Path(args.make_corpus).resolve() if args.make_corpus else zuv.parent.parent / "bench" / "make_corpus"
    ensure_release_build(zuv)
    reference = Path(args.reference).resolve() if args.reference else zuv.parent.parent / "bench" / "lean_reference"
    if not reference.exists():
        print(f"warning: {reference} is missing (libdeflate-dev): no lean reference row", file=sys.stderr)
    tmp = Path(os.environ.get("TMPDIR", tempfile.gettempdir()))
    data = Path(args.data) if args.data else tmp / f"zuv-bench-seed{args.seed}"
    data.mkdir(parents=True, exist_ok=True)
    ensure_corpora(make_corpus, corpora, args.seed, data)

    variants = zuv_variants(args)
    zuv_labels = list(dict.fromkeys([label for label, _, _ in variants] + [label.split(" -j ")[0] for label, _, _ in variants]))
    work = Path(tempfile.mkdtemp(prefix="zuv-compare-", dir=tmp))
    results = []
    try:
        for corpus in corpora:
            pkg, archive = data / f"{corpus}.zuv", data / f"{corpus}.zip"
            if "extract" in works:
                commands = extract_commands(variants, pkg, archive, reference)
                print(f"{corpus}: comparing the trees ...", flush=True)
                check_trees(corpus, commands, work)
                print(f"{corpus}: extract, {args.rounds} rounds ...", flush=True)
                measure(commands, args.rounds, work, extracting=True)
                results.append((f"extract {corpus}", commands))
            for json in ([False] if "list" in works else []) + ([True] if "json" in works else []):
                commands = listing_commands(variants, pkg, archive, json, reference)
                print(f"{corpus}: list{' --json' if json else ''}, {args.rounds} rounds ...", flush=True)
                measure(commands, args.rounds, work, extracting=False)
                results.append((f"list{' --json' if json else ''} {corpus}", commands))
            if "create" in works:
                # The files to pack are the corpus's own, as bsdtar unpacks them; made once, outside the timing.
                tree = work / "tree"
                fresh(tree)
                subprocess.run(["bsdtar", "-xf", archive, "-C", tree], check=True)
                commands = create_commands(variants, tree)
                print(f"{corpus}: create, {args.rounds} rounds ...", flush=True)
                measure(commands, args.rounds, work, extracting=False)
                results.append((f"create {corpus}", commands))
                shutil.rmtree(tree)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    zuv_labels = [z for z in zuv_labels if any(c.zuv_label == z for _, cs in results for c in cs)]
    header = ["work", "command", "median", "min–max (s)", "peak MiB", *[f"{z} ÷ this" for z in zuv_labels]]
    table = rows(results, zuv_labels)
    preamble = (f"Commit {git_commit()}, {datetime.date.today()}, {platform.machine()}, {os.cpu_count()} cores; zuv: {zuv}; "
                f"seed {args.seed}; medians of {args.rounds} interleaved round(s) after one warm-up, warm page cache.")
    print()
    print(preamble)
    print_table(header, table)
    if args.markdown:
        Path(args.markdown).write_text(markdown(header, table, preamble))
        print(f"\nWritten to {args.markdown}")


if __name__ == "__main__":
    main()
