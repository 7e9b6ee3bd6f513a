#!/usr/bin/env python3
"""Times NEON against ncompress on one 16 MB mixed corpus, in one run.

Builds the corpus (picture-like RGB data, text, random bytes), then times
NEON compression against `compress -b 12` and NEON expansion against
`compress -d` on the same data, each as a whole process run on files, best
of several runs taken in turn, and prints the speed ratios (above 1: NEON is faster).

Usage: bench/archive/neon_vs_ncompress.py [--build DIR] [--runs N]
(needs build/bench/neon_file: cmake --build build --target neon_file)
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

MB = 1024 * 1024


def picture_like(rng, size):
    """320x200 RGB frames: gradients, soft shapes and a little noise."""
    out = bytearray()
    frame = 0
    while len(out) < size:
        row = bytearray()
        for y in range(200):
            row.clear()
            for x in range(320):
                noise = rng.randrange(4)
                r = (x + frame * 7) & 0xFF
                g = (y * 2 + noise) & 0xFF
                b = ((x * y) >> 6 ^ frame) & 0xF8
                row += bytes((r, g, b))
            out += row
        frame += 1
    return bytes(out[:size])


def text(rng, size):
    words = ("the ring scroller turns over the logos and fades into a radial blur "
             "while the polyhedron morphs music position row cue flag frame "
             "dissolve alpha channel texture disc wave intensity table").split()
    out = []
    length = 0
    while length < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randrange(4, 14))) + "\n"
        out.append(line)
        length += len(line)
    return "".join(out).encode()[:size]


def timed(command, ok_codes=(0,)):
    """Wall time of one run. A command given as (argv, input, output) reads
    and writes those files as its standard input and output, opened before
    the clock starts, as a shell's redirections would (without the shell)."""
    if isinstance(command, tuple):
        argv, source, target = command
        with open(source, "rb") as stdin, open(target, "wb") as stdout:
            start = time.perf_counter()
            result = subprocess.run(argv, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)
            elapsed = time.perf_counter() - start
        command = argv
    else:
        start = time.perf_counter()
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
    if result.returncode not in ok_codes:
        sys.exit(f"failed ({result.returncode}): {' '.join(command)}\n{result.stderr.decode()}")
    return elapsed


def best_times(first, second, runs, second_ok=(0,)):
    """Best time of each command after one untimed run of each (so both
    start with their program and data in memory), the runs of the two taken
    in turn, in alternating order, so that a busy machine slows both alike."""
    timed(first)
    timed(second, second_ok)
    a = b = float("inf")
    for run in range(runs):
        if run % 2:
            b = min(b, timed(second, second_ok))
            a = min(a, timed(first))
        else:
            a = min(a, timed(first))
            b = min(b, timed(second, second_ok))
    return a, b


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build", help="build directory (default: build)")
    parser.add_argument("--runs", type=int, default=7, help="runs per measurement, best kept")
    args = parser.parse_args()
    neon = os.path.join(args.build, "bench", "neon_file")
    if not os.access(neon, os.X_OK):
        sys.exit(f"{neon} not found: build it first (cmake --build {args.build} --target neon_file)")
    if not shutil.which("compress"):
        sys.exit("compress not found: install Debian's ncompress package")

    rng = random.Random(1998)
    work = tempfile.mkdtemp(prefix="neon-bench-")
    try:
        corpus = os.path.join(work, "corpus")
        data = picture_like(rng, 8 * MB) + text(rng, 4 * MB) + rng.randbytes(4 * MB)
        with open(corpus, "wb") as f:
            f.write(data)
        neon_stream, neon_back = corpus + ".neon", corpus + ".neon.back"
        z_stream, z_back = corpus + ".Z", corpus + ".Z.back"

        # compress exits 2 when the output is not smaller; it still writes it.
        t_neon_c, t_z_c = best_times([neon, "c", corpus, neon_stream],
                                     (["compress", "-b", "12", "-c"], corpus, z_stream),
                                     args.runs, (0, 2))
        t_neon_d, t_z_d = best_times([neon, "d", neon_stream, neon_back],
                                     (["compress", "-d", "-c"], z_stream, z_back), args.runs)

        for name, path in (("NEON", neon_back), ("ncompress", z_back)):
            with open(path, "rb") as f:
                if f.read() != data:
                    sys.exit(f"{name} did not give back the corpus")

        size = len(data)
        print(f"corpus: {size / MB:.0f} MB (8 MB picture-like, 4 MB text, 4 MB random), best of {args.runs}")
        print(f"{'':22}{'NEON':>10}{'compress':>12}{'ratio':>9}")
        print(f"{'compressed size (MB)':22}{os.path.getsize(neon_stream) / MB:10.2f}"
              f"{os.path.getsize(z_stream) / MB:12.2f}")
        print(f"{'compression (s)':22}{t_neon_c:10.3f}{t_z_c:12.3f}{t_z_c / t_neon_c:9.2f}x")
        print(f"{'expansion (s)':22}{t_neon_d:10.3f}{t_z_d:12.3f}{t_z_d / t_neon_d:9.2f}x")
        print("ratio = compress time / NEON time; 1.00x or more: NEON at least as fast")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
