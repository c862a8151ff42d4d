#!/usr/bin/python3
"""Prints what each picture of a folder costs through the editor's import and
through tesmo-convert (median of 3 runs, each in its own process): CPU time
(user and system, which page faults cost), wall time and peak memory, beside
the budget for its size. A file is within the budget when its CPU time and
its memory are, in both programs. Called by bench/bad_files.sh."""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

RUNS = 3


TIMEOUT = 60


def measure(cmd):
    """Median CPU seconds, wall seconds and peak MiB of RUNS runs, and the
    last run's output; a run stopped at TIMEOUT seconds ends the measuring
    (its output says so)."""
    cpus, walls, peaks, text = [], [], [], ""
    for _ in range(RUNS):
        with tempfile.NamedTemporaryFile("r") as rep:
            t0 = time.perf_counter()
            p = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", rep.name,
                                "timeout", str(TIMEOUT), *cmd], capture_output=True)
            walls.append(time.perf_counter() - t0)
            kib, user, system = rep.read().strip().splitlines()[-1].split()
            peaks.append(int(kib) / 1024)
            cpus.append(float(user) + float(system))
            text = (p.stdout + p.stderr).decode(errors="replace").strip()
            if p.returncode == 124:
                return cpus[-1], walls[-1], peaks[-1], f"stopped after {TIMEOUT} s"
    return statistics.median(cpus), statistics.median(walls), statistics.median(peaks), text


def outcome_of_import(text):
    if text.startswith("imported"):
        return "imported"
    if text.startswith("stopped"):
        return text
    if "では読み込めないファイル" in text:
        return "PNG message"
    return "読み込めません" if "読み込めません" in text else text[:30]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--convert", required=True)
    ap.add_argument("--import", dest="importer", required=True)
    ap.add_argument("--timeout", type=int, default=60, help="seconds a run may take")
    ap.add_argument("folder", type=Path)
    args = ap.parse_args()
    global TIMEOUT
    TIMEOUT = args.timeout
    folders = [args.folder] + [d for d in args.folder.iterdir() if d.is_dir()]
    files = sorted((p for d in folders for p in d.iterdir()
                    if p.is_file() and not p.name.endswith(".expect")),
                   key=lambda p: str(p.relative_to(args.folder)))
    out = Path(tempfile.mkdtemp(prefix="tesmo-bad-out-"))
    # What each program holds for a 1 x 1 picture: the base the budget adds to.
    dot = out / "dot.png"
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    dot.write_bytes(b"\x89PNG\r\n\x1a\n" +
                    chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(b"\x00\xc8\x1e\x5a")) + chunk(b"IEND", b""))
    _, _, base_import, _ = measure([args.importer, str(dot)])
    _, _, base_convert, _ = measure([args.convert, "--force", str(dot), "-o", str(out / "dot.ico")])
    print(f"Median of {RUNS} runs per file; load average {os.getloadavg()[0]:.1f} at the start. "
          f"MiB = peak resident; +MiB = over the program's peak for a 1x1 picture "
          f"(import {base_import:.1f}, converter {base_convert:.1f} MiB).\n")
    print("| file | KB | budget s | budget +MiB | import CPU s (wall) | import +MiB | import result | "
          "convert CPU s (wall) | convert +MiB | convert result | within |")
    print("|---|---:|---:|---:|---:|---:|---|---:|---:|---|---|")
    over = 0
    for f in files:
        size = f.stat().st_size
        budget_s = 1 + 0.1 * size / 1e6
        budget_mib = 64 + 100 * size / 1048576
        ti, wi, mi, ri = measure([args.importer, str(f)])
        tc, wc, mc, rc = measure([args.convert, "--force", str(f), "-o", str(out / "x.ico")])
        rc = "icon" if not rc else rc if rc.startswith("stopped") else rc.split(": ")[-1][:40]
        ok = max(ti, tc) <= budget_s and max(mi - base_import, mc - base_convert) <= budget_mib
        over += not ok
        print(f"| {f.relative_to(args.folder)} | {size / 1024:.1f} | {budget_s:.2f} | {budget_mib:.0f} | {ti:.3f} ({wi:.2f}) | "
              f"{mi - base_import:.1f} | {outcome_of_import(ri)} | {tc:.3f} ({wc:.2f}) | "
              f"{mc - base_convert:.1f} | {rc} | {'yes' if ok else 'OVER'} |")
    print(f"\n{len(files) - over} of {len(files)} files within the budget.")
    for p in out.iterdir():
        p.unlink()
    out.rmdir()


if __name__ == "__main__":
    sys.exit(main())
