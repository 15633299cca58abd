#!/usr/bin/env python3
"""Measures rostrix against the floor and prints the table of bench/README.md.

Run through bench/run.sh, which builds the binaries first. For each input it
runs rostrix and the floor alternately (the floor writes as many bytes as
rostrix did, in 128-byte write calls), takes wall, user and system seconds
and peak RSS from each run, and prints medians and the median of the pairwise
wall ratios. It also counts rostrix's write calls on the output file with
strace, its user-space instructions per input byte with callgrind, and the
in-memory core's throughput with Google Benchmark.
"""

import argparse
import hashlib
import json
import math
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "gen_members.py")
MIB = 1024 * 1024

# name, generator arguments, pairs of alternating runs
INPUTS = [
    ("10k", ["--lines", "10000"], 7),
    ("100k", ["--lines", "100000"], 7),
    ("1M", ["--lines", "1000000"], 9),
    ("line64M", ["--long-line", str(64 * MIB)], 5),
    ("line256M", ["--long-line", str(256 * MIB)], 5),
]
# The check against the conversion of the same list: the list above, where
# the check reports more than a finding a line, and one where it finds
# nothing (unique members, valid fields).
CHECK_INPUTS = [
    ("1M", ["--lines", "1000000"], 7),
    ("1M-clean", ["--lines", "1000000", "--clean"], 7),
]
CALLGRIND_INPUT = "100k"
SEED = "1"
# Exports read with --columns: an audience-like export, converted by the
# column list below, beside the same column selection by Python's csv module
# and by Miller. Timed on 1M rows; instructions counted on 100k.
EXPORT_GENERATOR = os.path.join(HERE, "gen_export.py")
EXPORT_INPUTS = [
    ("export100k", ["--rows", "100000"]),
    ("export1M", ["--rows", "1000000"]),
    # A quote never closed in First Name: the cell runs to the end.
    ("export1M-openq", ["--rows", "1000000", "--open-quote"]),
]
EXPORT_COLUMNS = "Email Address,First Name+Last Name"
EXPORT_NAMES = ["Email Address", "First Name", "Last Name"]
EXPORT_PAIRS = 3
SELECT_COLUMNS = os.path.join(HERE, "select_columns.py")


def log(text):
    print(text, file=sys.stderr, flush=True)


def generate(data_dir, name, gen_args, generator=GENERATOR):
    """Writes the input once; a stamp of the generator's text and arguments
    tells whether an existing file is still the same input."""
    path = os.path.join(data_dir, name + ".csv")
    with open(generator, "rb") as f:
        stamp = hashlib.sha256(f.read() + repr(gen_args).encode()).hexdigest()
    stamp_path = path + ".stamp"
    if os.path.exists(path) and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            if f.read() == stamp:
                return path
    log(f"generating {name} ...")
    subprocess.run([sys.executable, generator, *gen_args, "--seed", SEED,
                    path], check=True)
    with open(stamp_path, "w") as f:
        f.write(stamp)
    return path


def remove(path):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass


def timed_run(launcher, argv, statuses=("0",)):
    """Runs argv through the launcher; returns wall, user and system seconds
    and peak RSS in KiB."""
    result = subprocess.run([launcher, *argv], capture_output=True, text=True,
                            check=True)
    wall, user, system, rss, status = result.stdout.split()
    if status not in statuses:
        raise SystemExit(f"{' '.join(argv)} failed with status {status}")
    return float(wall), float(user), float(system), int(rss)


def measure(launcher, rostrix, floor, input_path, out_dir, pairs):
    out_r = os.path.join(out_dir, "rostrix.out")
    out_f = os.path.join(out_dir, "floor.out")
    # One run first to learn the output size the floor must write.
    remove(out_r)
    timed_run(launcher, [rostrix, "-O", input_path, out_r])
    out_bytes = os.path.getsize(out_r)
    commands = {
        "rostrix": (out_r, [rostrix, "-O", input_path, out_r]),
        "floor": (out_f, [floor, input_path, out_f, str(out_bytes)]),
    }
    runs = {"rostrix": [], "floor": []}
    for i in range(pairs):
        # Alternate which program goes first, so drift hits both alike.
        order = ["rostrix", "floor"] if i % 2 == 0 else ["floor", "rostrix"]
        for which in order:
            out, argv = commands[which]
            remove(out)
            runs[which].append(timed_run(launcher, argv))
    if os.path.getsize(out_r) != out_bytes:
        raise SystemExit("rostrix wrote a different size on a later run")
    remove(out_r)
    remove(out_f)
    return out_bytes, runs


def measure_check(launcher, rostrix, input_path, out_dir, pairs):
    """The conversion and the check of one list, alternately. The check's
    report goes to /dev/null, a character device: one write call a line."""
    out_r = os.path.join(out_dir, "rostrix.out")
    runs = {"conversion": [], "check": []}
    for i in range(pairs):
        order = (["conversion", "check"] if i % 2 == 0
                 else ["check", "conversion"])
        for which in order:
            if which == "conversion":
                remove(out_r)
                runs[which].append(timed_run(
                    launcher, [rostrix, "-O", input_path, out_r]))
            else:
                runs[which].append(timed_run(
                    launcher, [rostrix, "--check", input_path], ("0", "1")))
    remove(out_r)
    return runs


def check_summary(rostrix, input_path):
    """The check's summary line of the list."""
    result = subprocess.run([rostrix, "--check", input_path],
                            capture_output=True)
    return result.stdout.splitlines()[-1].decode(errors="replace")


def measure_export(launcher, rostrix, input_path, out_dir, pairs):
    """rostrix --columns, Python's csv module and Miller on one export, in
    turn, the order rotated each round; each writes its output to a file."""
    outs = {name: os.path.join(out_dir, "export." + name)
            for name in ("rostrix", "python csv", "miller")}
    commands = {
        "rostrix": [rostrix, "-O", "--columns=" + EXPORT_COLUMNS, input_path,
                    outs["rostrix"]],
        "python csv": [sys.executable, SELECT_COLUMNS, input_path,
                       outs["python csv"], *EXPORT_NAMES],
        "miller": ["/bin/sh", "-c", 'exec mlr --icsv --ocsv cut -o -f "$1" '
                   '"$2" > "$3"', "sh", ",".join(EXPORT_NAMES), input_path,
                   outs["miller"]],
    }
    runs = {name: [] for name in commands}
    order = list(commands)
    for i in range(pairs):
        for which in order[i % 3:] + order[:i % 3]:
            remove(outs[which])
            runs[which].append(timed_run(launcher, commands[which]))
    sizes = {name: os.path.getsize(path) for name, path in outs.items()}
    for path in outs.values():
        remove(path)
    return runs, sizes


def export_section(launcher, rostrix, args, out_dir, wanted, checks):
    """The figures of --columns: peak RSS and write calls on 1M rows, the
    programs side by side, instructions per byte on 100k rows."""
    paths = {}
    for name, gen_args in EXPORT_INPUTS:
        if wanted and name not in wanted:
            continue
        paths[name] = generate(args.data, name, gen_args, EXPORT_GENERATOR)
    if not paths:
        return
    print()
    print(f"Exports: bench/gen_export.py --seed {SEED} (an audience-like "
          f"export, every cell quoted, CR LF), converted by "
          f"`rostrix -O --columns=\"{EXPORT_COLUMNS}\" IN OUT`.")
    if "export1M" in paths:
        path = paths["export1M"]
        log(f"timing export1M: rostrix, python csv, miller, "
            f"{EXPORT_PAIRS} rounds ...")
        runs, sizes = measure_export(launcher, rostrix, path, out_dir,
                                     EXPORT_PAIRS)
        in_bytes = os.path.getsize(path)
        print()
        print("The column selection side by side on export1M (wall, user, "
              "sys: median seconds; peak RSS: the largest; ratio: the "
              "program's median wall over rostrix's):")
        print()
        print("| program | in MB | out MB | wall s | user s | sys s | "
              "peak RSS | wall / rostrix |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|")
        base = median_of(runs["rostrix"], 0)
        for which, r in runs.items():
            print(f"| {which} | {in_bytes / 1e6:.1f} | "
                  f"{sizes[which] / 1e6:.1f} | {median_of(r, 0):.3f} | "
                  f"{median_of(r, 1):.3f} | {median_of(r, 2):.3f} | "
                  f"{fmt_rss(max(x[3] for x in r))} | "
                  f"{median_of(r, 0) / base:.2f} |")
        rss = max(r[3] for r in runs["rostrix"])
        checks.append(("--columns peak RSS <= 4 MiB on export1M",
                       rss <= 4096, fmt_rss(rss)))
        for other in ("python csv", "miller"):
            ratio = median_of(runs[other], 0) / base
            checks.append((f"--columns faster than {other} on export1M",
                           ratio > 1, f"{ratio:.2f} x rostrix's wall"))
    if "export1M-openq" in paths:
        path = paths["export1M-openq"]
        out = os.path.join(out_dir, "export.openq")
        remove(out)
        run = timed_run(launcher, [rostrix, "-O", "--columns=" + EXPORT_COLUMNS,
                                   path, out])
        remove(out)
        print()
        print(f"export1M-openq ({os.path.getsize(path) / 1e6:.1f} MB, a quote "
              f"never closed in the second row's First Name, the rest "
              f"unquoted): wall {run[0]:.3f} s, peak RSS {fmt_rss(run[3])}.")
        checks.append(("--columns peak RSS <= 4 MiB on export1M-openq",
                       run[3] <= 4096, fmt_rss(run[3])))
    for name, path in paths.items():
        log(f"counting write calls on {name} ...")
        writes, expected = count_writes(
            rostrix, path, out_dir, ["--columns=" + EXPORT_COLUMNS])
        checks.append((f"--columns write calls on {name} = ceil(output/128)",
                       writes == expected, f"{writes} vs {expected}"))
    if "export100k" in paths:
        path = paths["export100k"]
        in_bytes = os.path.getsize(path)
        log("callgrind on export100k ...")
        out = os.path.join(out_dir, "callgrind.out")
        cg = os.path.join(args.build, "callgrind.export.out")
        remove(out)
        ir = callgrind([rostrix, "-O", "--columns=" + EXPORT_COLUMNS, path,
                        out], cg)
        remove(out)
        print()
        print(f"User-space instructions (callgrind) of --columns on "
              f"export100k, {in_bytes} input bytes: {ir}, "
              f"{ir / in_bytes:.2f} per input byte. Where they go (self "
              f"cost):")
        print()
        for share, function in top_functions(cg):
            print(f"- {share}% {function}")
        checks.append(("--columns <= 30 instructions per input byte on "
                       "export100k", ir / in_bytes <= 30,
                       f"{ir / in_bytes:.2f}"))


def median_of(runs, index):
    return statistics.median(r[index] for r in runs)


def count_writes(rostrix, input_path, out_dir, options=()):
    """Write calls on the output file, from strace -c restricted to it."""
    out = os.path.abspath(os.path.join(out_dir, "strace.out"))
    summary = os.path.join(out_dir, "strace-summary.txt")
    remove(out)
    with open(os.devnull, "rb") as null_in, open(os.devnull, "wb") as null:
        subprocess.run(["strace", "-f", "-qq", "-c", "-o", summary,
                        "-e", "trace=write", "-P", out,
                        rostrix, "-O", *options, input_path, out],
                       stdin=null_in, stdout=null, check=True)
    with open(summary) as f:
        text = f.read()
    match = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?write$",
                      text, re.M)
    calls = int(match.group(1)) if match else 0
    size = os.path.getsize(out)
    remove(out)
    return calls, math.ceil(size / 128)


def callgrind(argv, out_file, statuses=(0,)):
    """User-space instructions of a run whose exit status is one of
    `statuses` (the check ends with 1 when it found something)."""
    with open(os.devnull, "rb") as null_in, open(os.devnull, "wb") as null:
        result = subprocess.run(["valgrind", "--tool=callgrind",
                                 f"--callgrind-out-file={out_file}", *argv],
                                stdin=null_in, stdout=null,
                                stderr=subprocess.PIPE, text=True)
    if result.returncode not in statuses:
        raise subprocess.CalledProcessError(result.returncode, argv,
                                            stderr=result.stderr)
    match = re.search(r"Collected : (\d+)", result.stderr)
    return int(match.group(1))


def short_name(name):
    name = name.replace("???:", "")
    name = name.replace("std::basic_string_view<char, std::char_traits<char> >",
                        "std::string_view")
    name = re.sub(r"std::__cxx11::basic_string<char, std::char_traits<char>, "
                  r"std::allocator<char> >", "std::string", name)
    return re.sub(r"^\./[\w/.]*/", "", name)


def top_functions(out_file, count=8):
    result = subprocess.run(["callgrind_annotate", "--inclusive=no",
                             out_file], capture_output=True, text=True)
    rows = []
    for line in result.stdout.splitlines():
        match = re.match(r"\s*([\d,]+)\s+\(\s*([\d.]+)%\)\s+(.*)", line)
        if match and "PROGRAM TOTALS" not in line:
            name = short_name(match.group(3).split(" [")[0])
            rows.append((match.group(2), name))
    return rows[:count]


def core_bench(binary, input_path, out_dir):
    """Median and best of ten repetitions of each benchmark, in MB/s."""
    json_path = os.path.join(out_dir, "core_bench.json")
    with open(os.devnull, "wb") as null:
        subprocess.run([binary, f"--input={input_path}",
                        "--benchmark_repetitions=10",
                        f"--benchmark_out={json_path}",
                        "--benchmark_out_format=json"],
                       stdout=null, stderr=null, check=True)
    with open(json_path) as f:
        report = json.load(f)
    runs = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "iteration":
            runs.setdefault(b["run_name"], []).append(
                b["bytes_per_second"] / 1e6)
    return {name: (statistics.median(v), max(v)) for name, v in runs.items()}


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{os.cpu_count()} x {model}, Linux {os.uname().release}"


def fmt_rss(kib):
    return f"{kib / 1024:.1f} MiB"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--data", required=True,
                        help="folder for the generated inputs")
    parser.add_argument("--out", help="folder for the output files "
                        "(default: the data folder)")
    parser.add_argument("--only", help="comma-separated input names")
    args = parser.parse_args()

    rostrix = os.path.join(args.build, "rostrix")
    floor = os.path.join(args.build, "bench", "rostrix_floor")
    core = os.path.join(args.build, "bench", "rostrix_core_bench")
    launcher = os.path.join(args.build, "bench", "rostrix_measure")
    os.makedirs(args.data, exist_ok=True)
    out_dir = args.out or args.data
    os.makedirs(out_dir, exist_ok=True)
    wanted = args.only.split(",") if args.only else None

    rows = []
    checks = []
    paths = {}
    load_before = f"{os.getloadavg()[0]:.2f}"
    for name, gen_args, pairs in INPUTS:
        if wanted and name not in wanted:
            continue
        path = generate(args.data, name, gen_args)
        paths[name] = path
        log(f"timing {name}: {pairs} alternating pairs ...")
        out_bytes, runs = measure(launcher, rostrix, floor, path, out_dir,
                                  pairs)
        ratios = [r[0] / f[0] for r, f in zip(runs["rostrix"], runs["floor"])]
        ratio = statistics.median(ratios)
        log(f"counting write calls on {name} ...")
        writes, expected = count_writes(rostrix, path, out_dir)
        in_bytes = os.path.getsize(path)
        rows.append((name, in_bytes, out_bytes, runs, ratio, writes,
                     expected))
        checks.append((f"write calls on {name} = ceil(output/128)",
                       writes == expected, f"{writes} vs {expected}"))
        rss = max(r[3] for r in runs["rostrix"])
        if name == "1M":
            checks.append(("wall <= 1.25 x floor on 1M", ratio <= 1.25,
                           f"{ratio:.3f}"))
            checks.append(("peak RSS <= 4 MiB on 1M", rss <= 4096,
                           fmt_rss(rss)))
        if name.startswith("line"):
            limit = 2.5 * in_bytes / 1024 + 4096
            checks.append((f"peak RSS <= 2.5 x line + 4 MiB on {name}",
                           rss <= limit,
                           f"{fmt_rss(rss)} vs {fmt_rss(limit)}"))

    print()
    print(f"Machine: {machine()}; load average before the runs {load_before}, "
          f"after {os.getloadavg()[0]:.2f}.")
    if rows:
        print()
        print(f"Inputs: bench/gen_members.py --seed {SEED}; wall, user, sys: "
              "median seconds of the alternating runs; ratio: median of the "
              "pairwise wall ratios; peak RSS: the largest of the runs.")
        print()
        print("| input | in MB | out MB | program | wall s | user s | sys s "
              "| peak RSS | rostrix/floor | write calls (expected) |")
        print("|---|---:|---:|---|---:|---:|---:|---:|---:|---:|")
    for name, in_bytes, out_bytes, runs, ratio, writes, expected in rows:
        for which in ("rostrix", "floor"):
            r = runs[which]
            extra = (f"| {ratio:.3f} | {writes} ({expected}) |"
                     if which == "rostrix" else "| | |")
            print(f"| {name} | {in_bytes / 1e6:.1f} | {out_bytes / 1e6:.1f} "
                  f"| {which} | {median_of(r, 0):.3f} | {median_of(r, 1):.3f}"
                  f" | {median_of(r, 2):.3f} | {fmt_rss(max(x[3] for x in r))} "
                  f"{extra}")
    longs = [(n, i, r) for n, i, _, r, *_ in rows if n.startswith("line")]
    if len(longs) == 2:
        (n1, b1, r1), (n2, b2, r2) = longs
        per1 = median_of(r1["rostrix"], 0) / b1 * 1e9
        per2 = median_of(r2["rostrix"], 0) / b2 * 1e9
        print()
        print(f"Linearity: rostrix wall per input byte {per1:.2f} ns on "
              f"{n1}, {per2:.2f} ns on {n2} (ratio {per2 / per1:.2f}).")
        checks.append(("time linear in line length (per-byte ratio "
                       "<= 1.25)", per2 / per1 <= 1.25,
                       f"{per2 / per1:.2f}"))

    check_rows = []
    for name, gen_args, pairs in CHECK_INPUTS:
        if wanted and name not in wanted:
            continue
        path = generate(args.data, name, gen_args)
        log(f"timing the check of {name}: {pairs} alternating pairs ...")
        runs = measure_check(launcher, rostrix, path, out_dir, pairs)
        ratio = statistics.median(
            c[0] / v[0] for c, v in zip(runs["check"], runs["conversion"]))
        # "F findings", without the count of each kind after it.
        findings = re.search(r"(\d+ findings)",
                             check_summary(rostrix, path)).group(1)
        check_rows.append((name, findings, runs, ratio))
        rss = max(r[3] for r in runs["check"])
        checks.append((f"check peak RSS <= 64 MiB on {name}",
                       rss <= 64 * 1024, fmt_rss(rss)))
        if name == "1M-clean":
            checks.append(("check wall <= 0.5 x conversion on 1M-clean",
                           ratio <= 0.5, f"{ratio:.3f}"))
    if check_rows:
        print()
        print("The check beside the conversion of the same list (alternating "
              "runs; the check's report to /dev/null):")
        print()
        print("| input | check finds | program | wall s | user s | sys s | "
              "peak RSS | check/conversion |")
        print("|---|---|---|---:|---:|---:|---:|---:|")
        for name, findings, runs, ratio in check_rows:
            for which in ("conversion", "check"):
                r = runs[which]
                extra = f"{ratio:.3f}" if which == "check" else ""
                print(f"| {name} | {findings} | {which} "
                      f"| {median_of(r, 0):.3f} | {median_of(r, 1):.3f} "
                      f"| {median_of(r, 2):.3f} "
                      f"| {fmt_rss(max(x[3] for x in r))} | {extra} |")

    if CALLGRIND_INPUT in paths:
        log("callgrind on the 100k input ...")
        path = paths[CALLGRIND_INPUT]
        in_bytes = os.path.getsize(path)
        out = os.path.join(out_dir, "callgrind.out")
        cg_r = os.path.join(args.build, "callgrind.rostrix.out")
        cg_f = os.path.join(args.build, "callgrind.floor.out")
        remove(out)
        ir_r = callgrind([rostrix, "-O", path, out], cg_r)
        out_bytes = os.path.getsize(out)
        remove(out)
        ir_f = callgrind([floor, path, out, str(out_bytes)], cg_f)
        remove(out)
        print()
        print(f"User-space instructions (callgrind) on {CALLGRIND_INPUT}, "
              f"{in_bytes} input bytes:")
        print()
        print("| program | instructions | per input byte |")
        print("|---|---:|---:|")
        print(f"| rostrix | {ir_r} | {ir_r / in_bytes:.2f} |")
        print(f"| floor | {ir_f} | {ir_f / in_bytes:.2f} |")
        print()
        print("Where rostrix's instructions go (self cost):")
        print()
        for share, function in top_functions(cg_r):
            print(f"- {share}% {function}")
        checks.append(("<= 15 instructions per input byte on 100k",
                       ir_r / in_bytes <= 15, f"{ir_r / in_bytes:.2f}"))

        # The check of the same list, its report to /dev/null.
        cg_c = os.path.join(args.build, "callgrind.check.out")
        ir_c = callgrind([rostrix, "--check", path], cg_c, (0, 1))
        print()
        print(f"The check of {CALLGRIND_INPUT} (`rostrix --check`), "
              f"user-space instructions (callgrind): {ir_c}, "
              f"{ir_c / in_bytes:.2f} per input byte. Where they go (self "
              "cost):")
        print()
        for share, function in top_functions(cg_c):
            print(f"- {share}% {function}")
        checks.append(("check <= 30 instructions per input byte on 100k",
                       ir_c / in_bytes <= 30, f"{ir_c / in_bytes:.2f}"))

        log("Google Benchmark of the in-memory core ...")
        speeds = core_bench(core, path, out_dir)
        print()
        print(f"In-memory core (Google Benchmark, {CALLGRIND_INPUT} list, "
              "10 repetitions, input MB/s, 1 MB = 10^6 bytes):")
        print()
        print("| benchmark | median MB/s | best MB/s |")
        print("|---|---:|---:|")
        for bench_name, (median, best) in speeds.items():
            print(f"| {bench_name} | {median:.0f} | {best:.0f} |")

    export_section(launcher, rostrix, args, out_dir, wanted, checks)

    print()
    print("| target | met | figure |")
    print("|---|---|---|")
    for what, ok, figure in checks:
        print(f"| {what} | {'yes' if ok else 'NO'} | {figure} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
