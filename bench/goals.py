#!/usr/bin/env python3
"""Measures every performance goal in one run and prints each ratio beside its goal.

Rows (each measured side by side in this run, the best of --runs runs):
- disk: a whole export of a 10^6-face scene (text, binary) to a real disk against
  `dd conv=fsync` writing the same bytes there (goal <= 1.2);
- memory: the same exports in memory (--mem, /dev/shm) against the C library writing the
  text file's lines with snprintf + fwrite (printf_baseline; checked byte for byte; goals
  text <= 0.10, binary <= 0.05);
- interchange: a 10^6-face glTF (make_grid_gltf.py) against `assimp export` of it to OBJ
  (goals text >= 6x, binary >= 10x faster), peak memory / (input file + raw mesh) (<= 1.5), and
  the 4x10^6-face glTF to text (<= 1.5 s);
- scene-file path: peak memory / (scene file + raw mesh) from 10^5 faces up (<= 1.3), the
  fixed cost of the process (the peak of a 100-face export) shown apart;
- small files: a batch of 2,000 small scenes (the showroom example) and one of 200 small glTF
  files (200-face grids) (-j 1): the time per file beyond a process's start (<= 0.5 ms), in
  wall time and in CPU time (on a shared machine a process's start waits for a processor), and
  the glTF batch against 200 runs of `assimp export` (goal: faster, ratio >= 1);
- growth: time and peak memory per face from 10^4 faces up (10^7 with --big), each size's
  growth over a 100-face export, within +-15 % of their median.

Raw mesh data is every number of the meshes at four bytes (bench/README.md): 24 bytes a vertex
(position, texture vertex), 32 a face (corners, texture corners, smoothing group, material ID).

Run from the repository root after `cmake --preset bench && cmake --build --preset bench`:
    bench/goals.py [--runs 3] [--big]
"""
import argparse
import filecmp
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIME = "/usr/bin/time"


def machine():
    model = "?"
    try:
        with open("/proc/cpuinfo") as f:
            model = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    return f"{os.cpu_count()} cores ({model}), load average {' '.join(f'{x:.2f}' for x in os.getloadavg())}"


def fs_type(path):
    """The file system type of the mount holding path."""
    path = os.path.realpath(path)
    best, kind = "", "?"
    with open("/proc/mounts") as f:
        for line in f:
            parts = line.split()
            mount = parts[1]
            if (path == mount or path.startswith(mount.rstrip("/") + "/")) and len(mount) > len(best):
                best, kind = mount, parts[2]
    return kind


def cpu_of_children():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(cmd, env=None, cwd=None, cpu=None):
    """Wall seconds and peak RSS in bytes of one run (GNU time); its CPU seconds (user + system,
    its processes together) appended to cpu when given."""
    with tempfile.NamedTemporaryFile("r") as rss:
        used = cpu_of_children()
        start = time.perf_counter()
        done = subprocess.run([TIME, "-f", "%M", "-o", rss.name] + cmd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, env=env, cwd=cwd)
        elapsed = time.perf_counter() - start
        if cpu is not None:
            cpu.append(cpu_of_children() - used)
        if done.returncode != 0:
            sys.exit(f"goals: {' '.join(cmd)} failed: {done.stderr.strip()[-2000:]}")
        return elapsed, int(rss.read().split()[-1]) * 1024


def best_of(runs, cmd, env=None, cwd=None, before=None, cpu=None):
    """The fastest time and the largest peak of the runs (the least CPU time into cpu[0])."""
    times, peak, used = [], 0, []
    for _ in range(runs):
        if before:
            before()
        t, m = run(cmd, env, cwd, used)
        times.append(t)
        peak = max(peak, m)
    if cpu is not None:
        cpu.append(min(used))
    return min(times), peak


class Goals:
    def __init__(self):
        self.rows = []

    def add(self, group, what, value, goal, unit, better, note=""):
        """better: "<=" when the value must stay at or below the goal, ">=" when at or above."""
        met = value <= goal if better == "<=" else value >= goal
        self.rows.append((group, what, value, better, goal, unit, met, note))
        print(f"  {group}: {what}: {value:.3f}{unit} (goal {better} {goal}{unit}) {'met' if met else 'NOT met'} {note}",
              file=sys.stderr, flush=True)

    def print(self):
        print("| group | measure | ratio | goal | met | measured |")
        print("| --- | --- | ---: | ---: | --- | --- |")
        for group, what, value, better, goal, unit, met, note in self.rows:
            print(f"| {group} | {what} | {value:.3f}{unit} | {better} {goal}{unit} | {'yes' if met else '**no**'} | {note} |")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"), help="the bench preset's build folder")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--mem", default="/dev/shm", help="a folder in memory (tmpfs)")
    ap.add_argument("--disk", default=None, help="a folder on a real disk (default: a folder in the build folder)")
    ap.add_argument("--big", action="store_true", help="growth up to 10^7 faces (850 MB scene file in --mem)")
    ap.add_argument("--only", default="disk,memory,interchange,scene,small,growth",
                    help="the groups to measure, comma-separated")
    args = ap.parse_args()
    tarvold = os.path.join(args.build, "tarvold")
    make_scene = os.path.join(args.build, "make_scene")
    baseline = os.path.join(args.build, "printf_baseline")
    for tool in (tarvold, make_scene, baseline, TIME):
        if not os.access(tool, os.X_OK):
            sys.exit(f"goals: {tool} is missing (cmake --preset bench && cmake --build --preset bench; "
                     "GNU time is the Debian package time)")
    only = set(args.only.split(","))
    mem = tempfile.mkdtemp(prefix="tarvold-goals-", dir=args.mem)
    disk = tempfile.mkdtemp(prefix="goals-disk-", dir=args.disk or args.build)
    env = dict(os.environ, TARVOLD_NO_PREFS="1", XDG_CONFIG_HOME=os.path.join(mem, "config"))
    goals = Goals()
    runs = args.runs
    print(f"machine: {machine()}", flush=True)
    print(f"in memory: {mem} ({fs_type(mem)}); disk: {disk} ({fs_type(disk)})", flush=True)
    scenes = {}

    def scene(faces):
        if faces not in scenes:
            path = os.path.join(mem, f"scene_{faces}.scene.json")
            made = subprocess.run([make_scene, str(faces), path], check=True, capture_output=True, text=True)
            count, vertices, texverts, file_bytes, raw_bytes = (int(x) for x in made.stdout.split())
            scenes[faces] = (path, count, file_bytes, raw_bytes)
        return scenes[faces]

    def export(src, out, form, extra=()):
        return [tarvold, "export", src, "-o", out, "--format", form, "-q"] + list(extra)

    try:
        if "disk" in only or "memory" in only:
            path, count, file_bytes, raw_bytes = scene(1000000)
            for form in ("text", "binary"):
                out_mem = os.path.join(mem, f"out_{form}.zrf")
                t_mem, _ = best_of(runs, export(path, out_mem, form), env)
                size = os.path.getsize(out_mem)
                if "disk" in only:
                    out_disk = os.path.join(disk, f"out_{form}.zrf")
                    copy = os.path.join(disk, "dd.bin")
                    # Side by side: dd and the export one after the other in every round.
                    t_dd, t_exp = [], []
                    for _ in range(runs):
                        for p in (copy, out_disk):
                            if os.path.exists(p):
                                os.remove(p)
                        t_dd.append(run(["dd", f"if={out_mem}", f"of={copy}", "bs=1M", "conv=fsync",
                                         "status=none"])[0])
                        t_exp.append(run(export(path, out_disk, form), env)[0])
                    for p in (copy, out_disk):
                        os.remove(p)
                    goals.add("disk", f"{form} export / dd conv=fsync", min(t_exp) / min(t_dd), 1.2, "x", "<=",
                              f"{min(t_exp):.3f} s vs {min(t_dd):.3f} s, {size / 1e6:.0f} MB, {count} faces")
                if "memory" in only:
                    text_out = os.path.join(mem, "out_text.zrf")
                    if form == "text":
                        copy = os.path.join(mem, "printf.txt")
                        out = subprocess.run([baseline, text_out, copy, str(runs)], check=True, capture_output=True,
                                             text=True).stdout.split()
                        t_base = float(out[0])
                        if not filecmp.cmp(text_out, copy, shallow=False):
                            sys.exit("goals: the snprintf lines differ from the text export")
                        os.remove(copy)
                    goals.add("memory", f"{form} export / snprintf+fwrite", t_mem / t_base,
                              0.10 if form == "text" else 0.05, "x", "<=",
                              f"{t_mem:.3f} s vs {t_base:.3f} s (the text file's lines)")
                os.remove(out_mem)

        if "interchange" in only:
            if not shutil.which("assimp"):
                print("goals: interchange skipped: assimp (assimp-utils) is not installed", file=sys.stderr)
            else:
                grid = os.path.join(mem, "grid")
                os.makedirs(grid)
                subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_grid_gltf.py"), grid], check=True)
                src = os.path.join(grid, "grid.gltf")
                input_bytes = os.path.getsize(src) + os.path.getsize(os.path.join(grid, "grid.bin"))
                faces, vertices = 1000 * 500 * 2, 1001 * 501
                raw = 24 * vertices + 32 * faces
                t_assimp, _ = best_of(runs, ["assimp", "export", src, os.path.join(grid, "grid.obj")], env)
                os.remove(os.path.join(grid, "grid.obj"))
                peak = 0
                for form, goal in (("text", 6), ("binary", 10)):
                    out = os.path.join(grid, f"grid_{form}.zrf")
                    t, m = best_of(runs, export(src, out, form), env)
                    os.remove(out)
                    peak = max(peak, m)
                    goals.add("interchange", f"10^6-face glTF, assimp export OBJ / {form} export", t_assimp / t, goal,
                              "x", ">=", f"{t:.3f} s vs {t_assimp:.3f} s, peak {m / 1e6:.0f} MB")
                goals.add("interchange", "peak / (input + raw mesh)", peak / (input_bytes + raw), 1.5, "x", "<=",
                          f"{peak / 1e6:.0f} MB for {input_bytes / 1e6:.0f} + {raw / 1e6:.0f} MB")
                shutil.rmtree(grid)
                big = os.path.join(mem, "grid4")
                os.makedirs(big)
                subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_grid_gltf.py"), big, "2000", "1000"],
                               check=True)
                t, m = best_of(runs, export(os.path.join(big, "grid.gltf"), "/dev/null", "text"), env)
                goals.add("interchange", "4x10^6-face glTF to text, seconds", t, 1.5, " s", "<=",
                          f"to /dev/null (1.6 GB), peak {m / 1e6:.0f} MB")
                shutil.rmtree(big)

        if "scene" in only:
            path, _, _, _ = scene(100)
            fixed = max(best_of(runs, export(path, os.path.join(mem, "s.zrf"), form), env)[1] for form in ("text", "binary"))
            for faces in (100000, 1000000):
                path, count, file_bytes, raw_bytes = scene(faces)
                peak = max(best_of(runs, export(path, os.path.join(mem, "s.zrf"), form), env)[1]
                           for form in ("text", "binary"))
                goals.add("scene file", f"{count} faces: peak / (file + raw mesh)", peak / (file_bytes + raw_bytes), 1.3,
                          "x", "<=", f"{peak / 1e6:.0f} MB for {file_bytes / 1e6:.0f} + {raw_bytes / 1e6:.0f} MB; "
                          f"without the fixed {fixed / 1e6:.1f} MB of a 100-face run: "
                          f"{(peak - fixed) / (file_bytes + raw_bytes):.2f}x")
            os.remove(os.path.join(mem, "s.zrf"))

        if "small" in only:
            start_cpu = []
            t_start = min(run([tarvold, "--version"], env, cpu=start_cpu)[0] for _ in range(20))
            c_start = min(start_cpu)
            small = os.path.join(mem, "small")
            os.makedirs(small)
            shutil.copytree(os.path.join(ROOT, "examples", "textures"), os.path.join(small, "textures"))
            names = []
            for i in range(2000):
                name = os.path.join(small, f"s{i:04}.scene.json")
                shutil.copyfile(os.path.join(ROOT, "examples", "showroom.scene.json"), name)
                names.append(name)
            out = os.path.join(small, "out")
            # The batch's time beyond one process start, per file (its workers take many files each).
            cpu = []
            t, _ = best_of(runs, [tarvold, "export", "-q", "-j", "1", "--output-dir", out] + names, env,
                           before=lambda: shutil.rmtree(out, ignore_errors=True), cpu=cpu)
            per_file = (t - t_start) / len(names) * 1e3
            goals.add("small files", "2,000 scenes, ms per file beyond a process start", per_file, 0.5, " ms", "<=",
                      f"{t:.2f} s, a process start {t_start * 1e3:.1f} ms")
            goals.add("small files", "2,000 scenes, CPU ms per file beyond a process start's",
                      (cpu[0] - c_start) / len(names) * 1e3, 0.5, " ms", "<=",
                      f"{cpu[0]:.2f} CPU s, a process start {c_start * 1e3:.1f} CPU ms")
            # Small grids of 200 faces sharing one buffer (Assimp's OBJ export aborts on the
            # showroom's lights and cameras after writing).
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_grid_gltf.py"), small, "10", "10"],
                           check=True)
            gltfs = []
            for i in range(200):
                name = os.path.join(small, f"g{i:03}.gltf")
                shutil.copyfile(os.path.join(small, "grid.gltf"), name)
                gltfs.append(name)
            cpu = []
            t, _ = best_of(runs, [tarvold, "export", "-q", "-j", "1", "--output-dir", out] + gltfs, env,
                           before=lambda: shutil.rmtree(out, ignore_errors=True), cpu=cpu)
            per_file = (t - t_start) / len(gltfs) * 1e3
            goals.add("small files", "200 glTF, ms per file beyond a process start", per_file, 0.5, " ms", "<=",
                      f"{t:.2f} s")
            goals.add("small files", "200 glTF, CPU ms per file beyond a process start's",
                      (cpu[0] - c_start) / len(gltfs) * 1e3, 0.5, " ms", "<=", f"{cpu[0]:.2f} CPU s")

            def assimp_all():
                for g in gltfs:
                    subprocess.run(["assimp", "export", g, g[:-5] + ".obj"], check=True, capture_output=True)

            if shutil.which("assimp"):
                t_assimp, c_assimp = [], []
                for _ in range(runs):
                    used = cpu_of_children()
                    start = time.perf_counter()
                    assimp_all()
                    t_assimp.append(time.perf_counter() - start)
                    c_assimp.append(cpu_of_children() - used)
                goals.add("small files", "200 glTF: 200 assimp export runs / our batch", min(t_assimp) / t, 1.0, "x",
                          ">=", f"{min(t_assimp):.2f} s vs {t:.2f} s")
                goals.add("small files", "200 glTF: the same in CPU time", min(c_assimp) / cpu[0], 1.0, "x", ">=",
                          f"{min(c_assimp):.2f} CPU s vs {cpu[0]:.2f} CPU s")
            shutil.rmtree(small)

        if "growth" in only:
            sizes = [10000, 100000, 1000000] + ([10000000] if args.big else [])
            base_path = scene(100)[0]
            for form in ("text", "binary"):
                t0, m0 = best_of(max(runs, 7), export(base_path, "/dev/null", form), env)
                per_time, per_mem, cells = [], [], []
                for faces in sizes:
                    path, count, _, _ = scene(faces)
                    # Small exports take milliseconds: more runs, so that the best is near the truth.
                    n = max(runs, 7) if faces <= 100000 else runs if faces < 10000000 else min(runs, 2)
                    t, m = best_of(n, export(path, "/dev/null", form), env)
                    per_time.append((t - t0) * 1e9 / count)
                    per_mem.append((m - m0) / count)
                    cells.append(f"{count}: {per_time[-1]:.0f} ns, {per_mem[-1]:.0f} B")
                for name, values in (("time", per_time), ("memory", per_mem)):
                    mid = statistics.median(values)
                    spread = max(abs(v / mid - 1) for v in values) * 100
                    goals.add("growth", f"{form}: {name} per face, largest deviation from the median", spread, 15, " %",
                              "<=", "; ".join(cells) if name == "time" else "")
            for faces in list(scenes):
                if faces >= 10000000:
                    os.remove(scenes.pop(faces)[0])
    finally:
        shutil.rmtree(mem, ignore_errors=True)
        shutil.rmtree(disk, ignore_errors=True)

    print(f"machine: {machine()}")
    goals.print()


if __name__ == "__main__":
    main()
