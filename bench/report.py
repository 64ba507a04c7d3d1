#!/usr/bin/env python3
"""Turns the benchmark programs' output into the tables scripts/bench prints.

  report.py --rows ROWS.txt [--text TEXT.json] [--machine TEXT] [--date TEXT]

ROWS.txt holds the "ROW key program reference unit runs" lines of ui_bench and
core_bench (and the script's own size row); TEXT.json is Google Benchmark's JSON
output of text_bench with repetitions (its medians are used). Prints Markdown.
"""

import argparse
import json
import sys

# key: (what the program's figure is, what the reference is, goal, is a sub-row)
# A goal is a function of (program, reference) giving (met, goal text), or None.
def ratio_goal(limit):
    return lambda p, r: (p <= limit * r, "≤ {:g}×".format(limit))


def request_goal(p, r):
    return p <= 2 * r + 5, "≤ 2× + 5 ms"


def size_goal(p, r):
    return p <= 2.0, "≤ 2 MiB"


def answer_goal(p, r):
    return p <= 50, "≤ 50 ms"


def result_goal(p, r):
    return p <= 1.2 * r + 50, "≤ 1.2× + 50 ms"


def growth_goal(p, r):
    return p <= r + 2, "≤ the log + 2 MiB"


def jobs_goal(p, r):
    return p >= r, "all"


ROWS = [
    ("startup", "Start-up: process start to the main window visible",
     "a bare window program", ratio_goal(1.3), False),
    ("startup_themed", "the same start-up",
     "the same window, manifest, nine controls and fonts without the program", ratio_goal(1.15),
     True),
    ("clipboard_to_request", "Clipboard to request: SetClipboardData to the request at the resolver",
     "a plain WinINet GET from the driver", request_goal, False),
    ("copy_to_result", "Copy to result shown: SetClipboardData to the success line in the log, "
     "the resolver answering at once", "a whole plain WinINet GET from the driver", result_goal, False),
    ("answer_slow", "Window's answer during a job: the longest WM_NULL round trip, one every 50 ms "
     "for 13 s after the copy, the resolver answering after 10 s",
     "the bare window, probed the same way at the same time", answer_goal, False),
    ("answer_slow_median", "its median round trip", "the bare window's", None, True),
    ("answer_silent", "Window's answer during a job: the same, 12 s, the resolver reading the "
     "request and never answering",
     "the bare window, probed the same way at the same time", answer_goal, False),
    ("answer_silent_median", "its median round trip", "the bare window's", None, True),
    ("answer_four", "Window's answer during jobs: the same, 12 s, four links in one copy, each "
     "page ready 7 s after its first request", "the bare window, probed the same way at the same time", answer_goal, False),
    ("answer_four_median", "its median round trip", "the bare window's", None, True),
    ("reply_64mib", "64 MiB reply: HttpRequest",
     "a WinINet read loop, 1 MiB buffer", ratio_goal(2), False),
    ("reply_64mib_kept", "the same HttpRequest",
     "the same loop keeping the body in a growing block", None, True),
    ("examination_64mib", "Clipboard examination of 64 MiB without a link (OnClipboardChanged)",
     "one memchr pass over the bytes", ratio_goal(10), False),
    ("examination_fetch", "its clipboard block (GetClipboardData)", "the memchr pass", None, True),
    ("examination_convert", "its conversion to code page 936", "the memchr pass", None, True),
    ("examination_shortcut", "its test for a possible link", "the memchr pass", None, True),
    ("examination_normalise", "a copy that may hold one: NormalizeClipboardLink",
     "the memchr pass", None, True),
    ("examination_find", "then FindFrom over the normalised text", "the memchr pass", None, True),
    ("exe_size", "Size of Quorvex.exe", "bare_window.exe", size_goal, False),
    ("peak_working_set", "Peak working set after start", "the bare window program", None, False),
    ("working_set_start", "Working set after start", "the themed window beside it", None, False),
    ("working_set_jobs", "Working set after 200 jobs (four links a copy, the resolver answering at once)",
     "the themed window beside it, idle meanwhile", None, False),
    ("working_set_growth", "its growth over the 200 jobs",
     "the reference's growth once its log box is given the same log lines, one by one",
     growth_goal, True),
    ("working_set_first_copy", "of which the first copy's four jobs",
     "the reference's growth for the whole log, as above", None, True),
    ("working_set_later_copies", "of which the other 196 jobs",
     "the reference's growth for the whole log, as above", None, True),
    ("log_text", "the log's text added meanwhile, as the box holds it (UTF-16)",
     "the reference's growth for the same lines", None, True),
    ("jobs_done", "the jobs done, counted by success lines in the log, within 150 s",
     "asked for", jobs_goal, True),
]


def figure(value, unit):
    if unit == "jobs":
        return "{:.0f} jobs".format(value)
    if unit == "ms":
        return "{:.1f} ms".format(value) if value >= 1 else "{:.2f} ms".format(value)
    return "{:.2f} {}".format(value, unit)


def read_rows(path):
    rows = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            parts = line.split()
            if len(parts) >= 6 and parts[0] == "ROW":
                rows[parts[1]] = (float(parts[2]), float(parts[3]), parts[4], int(parts[5]))
    return rows


def program_table(rows):
    out = ["| Measure | Quorvex | Reference | Ratio | Goal | |",
           "|---|---|---|---|---|---|"]
    for key, what, reference, goal, sub in ROWS:
        if key not in rows:
            continue
        program, ref, unit, runs = rows[key]
        ratio = program / ref if ref else float("inf")
        goal_text, verdict = "", ""
        if goal is not None:
            met, goal_text = goal(program, ref)
            verdict = "met" if met else "**missed**"
        label = ("&nbsp;&nbsp;↳ " + what) if sub else what
        runs_note = " (median of {})".format(runs) if runs > 1 else ""
        out.append("| {}{} | {} | {} ({}) | {:.2f} | {} | {} |".format(
            label, runs_note, figure(program, unit), figure(ref, unit), reference, ratio,
            goal_text, verdict))
    return "\n".join(out)


def size_label(size):
    return "{} MiB".format(size >> 20) if size >= (1 << 20) else "{} KiB".format(size >> 10)


def read_instructions(path):
    """Callgrind's instruction count of one call, by (operation, size)."""
    counts = {}
    if not path:
        return counts
    with open(path, encoding="utf-8") as source:
        for line in source:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3:
                counts[(parts[0], int(parts[1]))] = int(parts[2])
    return counts


def text_table(path, instructions=None):
    instructions = instructions or {}
    with open(path, encoding="utf-8") as source:
        data = json.load(source)
    times = {}
    order = {}
    for bench in data["benchmarks"]:
        if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
            continue
        name = bench.get("run_name", bench["name"])
        operation, size = name.rsplit("/", 1)
        order.setdefault(operation, bench.get("family_index", len(order)))
        # Medians when there are repetitions; otherwise the one run.
        if bench.get("run_type") == "aggregate" or (operation, int(size)) not in times:
            times[(operation, int(size))] = bench["cpu_time"]
    sizes = sorted({size for _, size in times})
    small, large = 1 << 20, 64 << 20
    # In registration order (the runs themselves come interleaved).
    operations = sorted(order, key=order.get)
    references = {op.split("/", 1)[0]: op for op in operations if op.split("/", 1)[1].startswith("reference")}

    header = "| Operation | " + " | ".join(size_label(s) + " (ratio)" for s in sizes)
    header += " | 64 MiB / 1 MiB | instructions 64 MiB / 1 MiB | |"
    out = [header, "|---" * (len(sizes) + 4) + "|"]
    for operation in operations:
        group, name = operation.split("/", 1)
        reference = references.get(group)
        cells = []
        for size in sizes:
            value = times.get((operation, size))
            ref = times.get((reference, size)) if reference else None
            if value is None:
                cells.append("")
            elif ref and operation != reference:
                cells.append("{} ({:.2f})".format(micro(value), value / ref))
            else:
                cells.append(micro(value))
        scaling = ""
        verdict = ""
        counted = ""
        code_growth = None
        if (operation, small) in instructions and (operation, large) in instructions:
            code_growth = instructions[(operation, large)] / max(instructions[(operation, small)], 1)
            counted = "{:.1f}×".format(code_growth)
        if (operation, small) in times and (operation, large) in times:
            growth = times[(operation, large)] / times[(operation, small)]
            scaling = "{:.0f}×".format(growth)
            ref_growth = None
            if reference and (reference, small) in times and (reference, large) in times:
                ref_growth = times[(reference, large)] / times[(reference, small)]
            if growth <= 80:
                verdict = "linear"
            elif ref_growth and growth <= ref_growth * 80 / 64:
                verdict = "as its reference ({:.0f}×)".format(ref_growth)
            elif code_growth is not None and code_growth <= 80:
                verdict = "above 80× in time, linear in instructions"
            else:
                verdict = "**above 80×**"
        label = name if operation != reference else "*{}*".format(name)
        out.append("| {} | {} | {} | {} | {} |".format(label, " | ".join(cells), scaling, counted,
                                                       verdict))
    return "\n".join(out)


def micro(value_us):
    if value_us >= 1000:
        return "{:.1f} ms".format(value_us / 1000)
    if value_us >= 1:
        return "{:.1f} µs".format(value_us)
    return "{:.3f} µs".format(value_us)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", required=True)
    parser.add_argument("--text")
    parser.add_argument("--instructions")
    parser.add_argument("--machine", default="")
    parser.add_argument("--date", default="")
    args = parser.parse_args(argv)

    print("Measured {} on {}.".format(args.date or "(date unknown)", args.machine or "(machine unknown)"))
    print()
    print(program_table(read_rows(args.rows)))
    if args.text:
        print()
        print("Text toolkit, natively (CPU time, medians; ratio to the group's reference in italics):")
        print()
        print(text_table(args.text, read_instructions(args.instructions)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
