#!/usr/bin/python3
"""Times tesmo-convert beside ImageMagick, Pillow and libvips, each making a
32x32 icon from the centred square of the same pictures, and beside the
floors (reading the file; djpeg -scale 1/8 for the JPEG; inflating the PNG's
data). Prints a Markdown table of median wall time, CPU time (user + system)
and peak memory (the child's maximum resident set size), and for every
picture whether tesmo-convert is ahead of every peer in each of the three.

  bench.py --tesmo PATH --pictures FOLDER --floor PATH --measure PATH [--runs N] [--out FILE]

Every command runs once to warm the page cache, then N times (default 5) in
rounds (each round runs every command once), so slow drift of the machine
spreads over all tools alike. CPU time and peak memory are the kernel's
accounting of the child (wait4, through measure.c: microseconds and KiB)."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
IM = "convert-im6.q16"
MEASURE = None  # the measure program, from --measure

# file, description, ImageMagick frame (the image the others take).
INPUTS = [
    ("photo.jpg", "JPEG 6000x4000 photo"),
    ("alpha.png", "PNG 4000x4000 RGBA"),
    ("screen.bmp", "BMP 1920x1080"),
    ("clip.gif", "GIF 800x600, transparency"),
    ("multi.ico", "ICO 16/32/48/256"),
    ("dot.png", "PNG 1x1"),
    ("strip.png", "PNG 20000x100"),
    ("batch", "8 copies of photo.jpg, one command"),
]
BATCH = 8


def im_frame(name, pictures):
    """ImageMagick reads every image of an icon or GIF; give it the one the
    others take: the largest icon image, the first GIF frame."""
    if name.endswith(".ico"):
        out = subprocess.run(["identify-im6.q16", "-format", "%w\n", str(pictures / name)],
                             capture_output=True, text=True, check=True).stdout.split()
        widths = [int(w) for w in out]
        return f"[{widths.index(max(widths))}]"
    return "[0]"


def batch_commands(pictures, tesmo, outdir):
    """A folder of photos in one command each: the converter's threads,
    ImageMagick's mogrify, one Python process, one vipsthumbnail."""
    src = outdir / "batch-in"
    src.mkdir(exist_ok=True)
    files = []
    for i in range(BATCH):
        f = src / f"photo{i}.jpg"
        if not f.exists():
            f.symlink_to(pictures / "photo.jpg")
        files.append(str(f))
    out = outdir / "batch-out"
    out.mkdir(exist_ok=True)
    tools = {
        "tesmo-convert": [tesmo, "--force", *files, "-d", str(out)],
        "ImageMagick": ["mogrify-im6.q16", "-path", str(out), "-format", "ico", "-define",
                        "jpeg:size=256x256", "-filter", "Box", "-thumbnail", "32x32^", "-gravity",
                        "center", "-extent", "32x32", *files],
        "Pillow": ["/usr/bin/python3", str(HERE / "pillow_icon.py"), "--batch", str(out), *files],
        "libvips": ["vipsthumbnail", *files, "--size", "32x32", "--smartcrop", "centre",
                    "-o", str(out / "%s_vips.png")],
    }
    return tools, {}


def commands(name, pictures, tesmo, floor, outdir):
    if name == "batch":
        return batch_commands(pictures, tesmo, outdir)
    src = str(pictures / name)
    out = str(outdir / (Path(name).stem + ".ico"))
    tools = {
        "tesmo-convert": [tesmo, "--force", src, "-o", out],
        "ImageMagick": [IM, "-define", "jpeg:size=256x256", src + im_frame(name, pictures),
                        "-filter", "Box", "-thumbnail", "32x32^", "-gravity", "center",
                        "-extent", "32x32", out],
        "Pillow": ["/usr/bin/python3", str(HERE / "pillow_icon.py"), src, out],
        # libvips has no icon writer: it writes a 32x32 PNG, slightly less work.
        "libvips": ["vipsthumbnail", src, "--size", "32x32", "--smartcrop", "centre",
                    "-o", str(outdir / (Path(name).stem + "_vips.png"))],
    }
    floors = {"floor: read": ["cat", src]}
    if name.endswith(".jpg"):
        floors["floor: djpeg 1/8"] = ["djpeg", "-scale", "1/8", src]
    if name.endswith(".png"):
        floors["floor: inflate"] = [floor, src]
    return tools, floors


def run_once(cmd):
    """Wall seconds (measured here), peak memory in KiB and CPU seconds (user +
    system), the command's own, as the kernel accounted them (measure.c)."""
    with tempfile.NamedTemporaryFile("r") as rep, tempfile.TemporaryFile() as err:
        t0 = time.perf_counter()
        p = subprocess.run([MEASURE, rep.name, *cmd], stdout=subprocess.DEVNULL, stderr=err)
        wall = time.perf_counter() - t0
        if p.returncode != 0:
            err.seek(0)
            reason = err.read().decode(errors="replace").strip().splitlines()
            raise RuntimeError(reason[0] if reason else f"exit status {p.returncode}")
        rss, user, system = rep.read().split()
        return wall, int(rss), (int(user) + int(system)) / 1e6


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tesmo", required=True)
    ap.add_argument("--pictures", required=True, type=Path)
    ap.add_argument("--floor", required=True, help="png_inflate_floor program")
    ap.add_argument("--measure", required=True, help="the measure program (measure.c)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--out", type=Path)
    ap.add_argument("--only", help="comma-separated picture names")
    args = ap.parse_args()
    global MEASURE
    MEASURE = args.measure

    outdir = Path(tempfile.mkdtemp(prefix="tesmo-bench-"))
    lines = [f"Runs per command: {args.runs} (median). Machine: {os.cpu_count()} cores, load average "
             f"{os.getloadavg()[0]:.1f} at the start. CPU = user + system time of the command.", "",
             "| picture | tool | wall ms | CPU ms | peak MiB | wall / best peer | CPU / best peer "
             "| memory / best peer | CPU / floor |",
             "|---|---|---:|---:|---:|---:|---:|---:|---:|"]
    verdicts = []
    only = set(args.only.split(",")) if args.only else None
    try:
        for name, desc in INPUTS:
            if only and name not in only:
                continue
            tools, floors = commands(name, args.pictures, args.tesmo, args.floor, outdir)
            everything = {**tools, **floors}
            samples = {k: [] for k in everything}
            failed = {}
            for k, cmd in everything.items():
                try:
                    run_once(cmd)  # warm-up: file in the page cache, libraries loaded
                except RuntimeError as e:
                    failed[k] = str(e)
            for _ in range(args.runs):
                for k, cmd in everything.items():
                    if k not in failed:
                        samples[k].append(run_once(cmd))
            # wall ms, peak MiB, CPU ms
            med = {k: (statistics.median(s[0] for s in v) * 1000,
                       statistics.median(s[1] for s in v) / 1024,
                       statistics.median(s[2] for s in v) * 1000)
                   for k, v in samples.items() if k not in failed}
            peers = [k for k in tools if k != "tesmo-convert" and k not in failed]
            best = {i: min(med[k][i] for k in peers) for i in range(3)}
            main_floor = next((k for k in floors if k != "floor: read"), None)
            for k in everything:
                if k in failed:
                    lines.append(f"| {name} ({desc}) | {k} | failed: {failed[k][:70]} | | | | | | |")
                    continue
                t, m, cpu = med[k]
                rel = (f"{t / best[0]:.2f} | {cpu / best[2]:.2f} | {m / best[1]:.2f}" if k in tools
                       else " | | ")
                rel_f = (f"{cpu / med[main_floor][2]:.2f}" if main_floor and k == "tesmo-convert"
                         else "")
                lines.append(f"| {name} ({desc}) | {k} | {t:.1f} | {cpu:.1f} | {m:.1f} | {rel} | {rel_f} |")
            tt, tm, tc = med["tesmo-convert"]
            def cell(label, ours, theirs, unit):
                who = min(peers, key=lambda k: med[k][{"wall": 0, "memory": 1, "CPU": 2}[label]])
                return (f"{label} {'ahead' if ours < theirs else 'BEHIND'} "
                        f"({ours:.1f} vs {theirs:.1f} {unit}, {who})")
            v = f"{name}: " + "; ".join([cell("wall", tt, best[0], "ms"), cell("CPU", tc, best[2], "ms"),
                                          cell("memory", tm, best[1], "MiB")])
            if name == "photo.jpg" and "floor: djpeg 1/8" in med:
                ratio = tc / med["floor: djpeg 1/8"][2]
                v += (f"; CPU {ratio:.2f}x djpeg -scale 1/8 ({med['floor: djpeg 1/8'][2]:.1f} ms), "
                      + ("within 1.2x" if ratio <= 1.2 else "NOT within 1.2x"))
            verdicts.append(v)
            print(f"{name} done", file=sys.stderr)
    finally:
        shutil.rmtree(outdir, ignore_errors=True)
    text = "\n".join(lines + ["", *("- " + v for v in verdicts)]) + "\n"
    print(text)
    if args.out:
        args.out.write_text(text)


if __name__ == "__main__":
    main()
