#!/usr/bin/env python3
"""The window at the engine's speed, side by side in one run (Qt face on Linux; Win32 under wine with
--wine): `zuv-unpacker --unpack-here` against `zuv extract` for each corpus, and the window's heartbeat
(bench/window_heartbeat.cpp) during those unpacks, a Stop 2 s in, 999 presses of Down and Space on a long
text and a large picture; under wine also the program's start alone and Ctrl+A (--selectall PACKAGE).
Medians of interleaved rounds, with their ranges. The Qt window runs with a session message bus, as on a
desktop (one is started for the run when none is set).

  python3 bench/window_bench.py --build build --corpus DIR [--rounds 5] [--work DIR]

DIR holds tiny.zuv, mixed.zuv, big.zuv (make_corpus --corpus all DIR). The packages of the preview's
figures are made in the work folder with `zuv create`.
"""
import argparse
import json
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import time
import zlib


def timed(command, env=None):
    started = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - started


def heartbeat(program, mode, package, env, *more):
    out = subprocess.run([*program, mode, package, *more], check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         env=env, timeout=900).stdout.decode()
    return json.loads(out.strip().splitlines()[-1])


def make_preview_packages(zuv, work):
    """1,000 rows of 256 KiB text; one line of 1 MiB; a 16,384 x 16,384 PNG."""
    made = {}
    rng = random.Random(7)
    words = ["alpha", "beta", "gamma", "delta", "river", "stone", "light", "market", "quiet", "north"]
    for name in ("rows", "line", "png"):
        folder = os.path.join(work, "src-" + name)
        package = os.path.join(work, name + ".zuv")
        made[name] = package
        if os.path.exists(package):
            continue
        os.makedirs(folder, exist_ok=True)
        if name == "rows":
            block = "".join(" ".join(rng.choice(words) for _ in range(12)) + "\n" for _ in range(4000)).encode()
            for i in range(1000):
                with open(os.path.join(folder, "row%04d.txt" % i), "wb") as f:
                    f.write((block[i * 37 % 1000:] + block)[:256 * 1024])
        elif name == "line":
            with open(os.path.join(folder, "one-line.txt"), "wb") as f:
                f.write("".join(rng.choice(words) + " " for _ in range(200000)).encode()[:1 << 20])
        else:
            def chunk(kind, data):
                return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
            side = 16384
            row = b"\0" + b"\x40\x80\xc0" * side
            compressor = zlib.compressobj(9)
            idat = b"".join(compressor.compress(row) for _ in range(side)) + compressor.flush()
            with open(os.path.join(folder, "huge.png"), "wb") as f:
                f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
                        chunk(b"IDAT", idat) + chunk(b"IEND", b""))
        files = sorted(os.listdir(folder))
        subprocess.run(zuv + ["create", "-q", "-o", package] + files, check=True, cwd=folder)
    return made


def session_bus(env):
    """A desktop session has a message bus, which Qt connects to as it starts; without one, Qt first
    spawns dbus-launch to look for it, which no user's start-up pays. Where none is set, one is started
    for the run (dbus-daemon, Debian's dbus-daemon package), and its process is returned."""
    if env.get("DBUS_SESSION_BUS_ADDRESS") or not shutil.which("dbus-daemon"):
        return None
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = daemon.stdout.readline().strip()
    return daemon


def summary(values):
    return {"median": round(statistics.median(values), 4), "min": round(min(values), 4), "max": round(max(values), 4)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--work", default="/tmp/zuv-window-bench")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--corpora", default="tiny,mixed,big")
    parser.add_argument("--wine", help="a wine runner: measure the .exe files of the Windows build instead")
    parser.add_argument("--selectall", help="with --wine: a large package (such as linux.zuv) to time Ctrl+A over")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)

    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    bus = None if args.wine else session_bus(env)
    run = [args.wine] if args.wine else []
    exe = ".exe" if args.wine else ""
    zuv = run + [os.path.join(args.build, "cli", "zuv" + exe)]
    unpacker = run + [os.path.join(args.build, "app", "qt" if not args.wine else "win32", "zuv-unpacker" + exe)]
    # The Qt heartbeat, or the Win32 one (bench/window_heartbeat_win32.cpp).
    beat = run + [os.path.join(args.build, "bench", "zuv_window_heartbeat" + exe)]
    os.makedirs(args.work, exist_ok=True)
    previews = make_preview_packages(zuv, args.work)

    corpora = args.corpora.split(",")
    figures = {}
    # A package of one small file: the window's start-up and exit alone, the floor under each ratio.
    one = os.path.join(args.work, "one.zuv")
    if not os.path.exists(one):
        os.makedirs(os.path.join(args.work, "src-one"), exist_ok=True)
        with open(os.path.join(args.work, "src-one", "one.txt"), "w") as f:
            f.write("one\n")
        subprocess.run(zuv + ["create", "-q", "-o", one, "one.txt"], check=True, cwd=os.path.join(args.work, "src-one"))

    def add(name, value):
        figures.setdefault(name, []).append(value)

    for round_ in range(args.rounds):
        order = corpora if round_ % 2 == 0 else corpora[::-1]
        for corpus in order:
            package = os.path.join(args.work, corpus + ".zuv")
            if not os.path.exists(package):
                shutil.copyfile(os.path.join(args.corpus, corpus + ".zuv"), package)
            out = os.path.join(args.work, "cli-out")
            here = os.path.join(args.work, corpus)
            shutil.rmtree(out, ignore_errors=True)
            shutil.rmtree(here, ignore_errors=True)
            pair = [("cli", lambda: timed(zuv + ["extract", "-q", "-o", out, package])),
                    ("window", lambda: timed(unpacker + ["--unpack-here", package], env))]
            if round_ % 2:
                pair.reverse()
            seconds = {}
            for name, measure in pair:
                seconds[name] = measure()
            shutil.rmtree(out, ignore_errors=True)
            shutil.rmtree(here, ignore_errors=True)
            shutil.rmtree(os.path.join(args.work, "one"), ignore_errors=True)
            seconds["start-up"] = timed(unpacker + ["--unpack-here", one], env)
            shutil.rmtree(os.path.join(args.work, "one"), ignore_errors=True)
            add(corpus + " window / zuv extract", seconds["window"] / seconds["cli"])
            add(corpus + " (window - its start-up and exit) / zuv extract",
                (seconds["window"] - seconds["start-up"]) / seconds["cli"])
            add("window start-up and exit (one small file) s", seconds["start-up"])
            add(corpus + " zuv extract s", seconds["cli"])
            add(corpus + " window s", seconds["window"])
            beat_run = heartbeat(beat, "unpack", package, env)
            shutil.rmtree(here, ignore_errors=True)
            add(corpus + " longest gap ms", beat_run["longest_gap_ms"])
            if args.wine:
                # The part of the ratio that is the program's start under wine: the window opened with
                # the package, listed and closed, against `zuv.exe list` of it.
                start = {"window": timed(beat + ["start", package], env), "cli": timed(zuv + ["list", package])}
                add(corpus + " start: window opened, listed, closed s", start["window"])
                add(corpus + " start: zuv list s", start["cli"])
                add(corpus + " start: window - zuv list, share of the window's extra time",
                    (start["window"] - start["cli"]) / max(seconds["window"] - seconds["cli"], 1e-9))
        if "tiny" in corpora:
            package = os.path.join(args.work, "tiny.zuv")
            # 2 s in, as asked; where the whole run is shorter, halfway through it as well.
            for delay in ("2000", "500"):
                stop = heartbeat(beat, "stop", package, env, delay)
                shutil.rmtree(os.path.join(args.work, "tiny"), ignore_errors=True)
                if stop["stopped"]:
                    add("Stop %s ms into tiny, until the run ends s" % delay, stop["seconds"])
                else:
                    add("Stop %s ms into tiny: the run had ended (its s)" % delay, stop["seconds"])
        keys = heartbeat(beat, "keys", previews["rows"], env)
        add("999 Down: last press until the pane shows the last row s", keys["seconds"])
        add("999 Down: longest gap ms", keys["longest_gap_ms"])
        for name in ("line", "png"):
            shown = heartbeat(beat, "show", previews[name], env)
            add("Space until shown: " + name + " s", shown["seconds"])
            add("Space: longest gap, " + name + " ms", shown["longest_gap_ms"])
            add("growth while shown: " + name + " MiB", shown["growth_mib"])
        if args.wine and args.selectall:
            add("Ctrl+A over %s until the core has every row s" % os.path.basename(args.selectall),
                heartbeat(beat, "selectall", args.selectall, env)["seconds"])
        # The PNG's floor: libpng alone inflating every row (bench/png_decode_floor.cpp).
        floor = os.path.join(args.build, "bench", "zuv_png_decode_floor")
        if not args.wine and os.path.exists(floor):
            png = os.path.join(args.work, "src-png", "huge.png")
            decoded = json.loads(subprocess.run([floor, png], check=True, stdout=subprocess.PIPE,
                                                stderr=subprocess.DEVNULL, env=env).stdout)
            add("PNG floor: libpng, every row s", decoded["libpng_all_rows_s"])
            add("PNG floor: libpng without Adler-32 s", decoded["libpng_without_adler32_s"])
            add("PNG: Qt's reader at the shown size s", decoded["qt_scaled_s"])
        print("round", round_ + 1, "done", json.dumps({name: summary(values) for name, values in figures.items()}),
              file=sys.stderr, flush=True)

    if bus:
        bus.terminate()
    for name, values in figures.items():
        print("%-58s %s" % (name, json.dumps(summary(values))))


if __name__ == "__main__":
    main()
