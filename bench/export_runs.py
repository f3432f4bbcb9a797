#!/usr/bin/env python3
"""Times whole `tarvold export` runs on generated scenes and prints a table.

For each size (10^3 to 4x10^6 faces by default) make_scene writes a scene file (bench/scene_gen.h),
then each tarvold given exports it in the text and in the binary form, --runs times each: the
best wall time and the largest peak resident set size (RSS) of the runs count. With --base, a
second tarvold (an older build) runs the same exports, and the table gives the ratios.

One table per form. Columns: faces; the scene file and the raw mesh data (every number of its
meshes at four bytes: positions and texture vertices, face and texture-face corners, smoothing
groups, material IDs) in MB; seconds, output MB/s, peak RSS in MB and RSS / (file + raw); how
time and RSS grow per face from the row before (the first from a 100-face scene), which are
flat when the growth is linear; with --base the base's seconds, how many times faster this
build is, and the base's RSS. The machine's cores and load are printed before and after.

Example (from the repository root, after `cmake --preset bench && cmake --build --preset bench`):
    bench/export_runs.py --base /tmp/m-base/build-bench/tarvold
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time


def machine():
    model = "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{os.cpu_count()} cores ({model}), load average {' '.join(f'{x:.2f}' for x in os.getloadavg())}"


TIME = "/usr/bin/time"  # GNU time: its own small process starts each run


def run(cmd):
    """Wall time in seconds and peak RSS in bytes of one run.

    The peak is taken by GNU time: a process forked from this script would count the script's
    own pages, which it shares until it starts the program, in its peak."""
    with tempfile.NamedTemporaryFile("r") as rss:
        start = time.perf_counter()
        done = subprocess.run([TIME, "-f", "%M", "-o", rss.name] + cmd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"export_runs: {' '.join(cmd)} failed: {done.stderr.strip()}")
        return elapsed, int(rss.read().split()[-1]) * 1024


def best(tool, scene, out, form, runs, config):
    times, rss = [], 0
    for _ in range(runs):
        t, m = run([tool, "export", scene, "-o", out, "--format", form, "-q", "--config-dir", config])
        times.append(t)
        rss = max(rss, m)
    return min(times), rss, os.path.getsize(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tarvold", default=os.path.join(root, "build-bench", "tarvold"))
    ap.add_argument("--make-scene", default=os.path.join(root, "build-bench", "make_scene"))
    ap.add_argument("--base", help="another tarvold to compare with (for example a build of an older commit)")
    ap.add_argument("--faces", default="1000,10000,100000,1000000,2000000,4000000")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--work", help="folder for the scenes and outputs (default: a temporary folder; "
                                   "/dev/shm keeps the disk out of the figures)")
    args = ap.parse_args()
    if not os.access(TIME, os.X_OK):
        sys.exit(f"export_runs: {TIME} (GNU time, Debian package time) is needed for the peak RSS")

    work = args.work or tempfile.mkdtemp(prefix="tarvold-export-runs-")
    os.makedirs(work, exist_ok=True)
    config = os.path.join(work, "config")
    os.makedirs(config, exist_ok=True)
    print(f"machine: {machine()}")
    tools = [("this", args.tarvold)] + ([("base", args.base)] if args.base else [])
    # A scene of 100 faces first: the per-face columns are the growth from one row to the next.
    sizes = [100] + [int(float(x)) for x in args.faces.split(",")]
    rows = []
    for faces in sizes:
        scene = os.path.join(work, f"scene_{faces}.scene.json")
        made = subprocess.run([args.make_scene, str(faces), scene], check=True, capture_output=True, text=True)
        count, _, _, file_bytes, raw_bytes = (int(x) for x in made.stdout.split())
        row = {"faces": count, "file": file_bytes, "raw": raw_bytes}
        for name, tool in tools:
            for form in FORMS:
                out = os.path.join(work, f"out_{name}_{form}.zrf")
                row[(name, form)] = best(tool, scene, out, form, args.runs, config)
                os.remove(out)
        os.remove(scene)
        rows.append(row)
        print(f"  {count} faces done", file=sys.stderr)
    for form in FORMS:
        print_table(rows, form, [name for name, _ in tools])
    print(f"machine: {machine()}")


FORMS = ["text", "binary"]


def print_table(rows, form, names):
    mb = 1e6
    print(f"\n{form} form")
    cols = ["faces", "file MB", "raw MB", "s", "out MB/s", "RSS MB", "RSS/(file+raw)", "ns/face", "RSS B/face"]
    if "base" in names:
        cols += ["base s", "faster", "base RSS MB", "base RSS/(file+raw)"]
    print("| " + " | ".join(cols) + " |")
    print("|" + "---:|" * len(cols))
    for prev, row in zip(rows, rows[1:]):
        t, rss, size = row[("this", form)]
        pt, prss, _ = prev[("this", form)]
        n, dn = row["faces"], row["faces"] - prev["faces"]
        cells = [str(n), f"{row['file'] / mb:.1f}", f"{row['raw'] / mb:.1f}", f"{t:.3f}", f"{size / mb / t:.0f}",
                 f"{rss / mb:.0f}", f"{rss / (row['file'] + row['raw']):.2f}", f"{(t - pt) * 1e9 / dn:.0f}",
                 f"{(rss - prss) / dn:.0f}"]
        if "base" in names:
            bt, brss, _ = row[("base", form)]
            cells += [f"{bt:.3f}", f"{bt / t:.1f}x", f"{brss / mb:.0f}", f"{brss / (row['file'] + row['raw']):.2f}"]
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
