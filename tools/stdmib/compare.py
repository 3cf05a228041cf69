#!/usr/bin/env python3
"""Imports vendor MIB files against several standard-module folders and compares the results.

    nice python3 tools/stdmib/compare.py --cli build/bin/tolvane-cli --program-dir build/bin \\
        --std generated=stdmib --std rfc=../shared/mibs/rfc \\
        [--mixed own+rfc=../shared/mibs/rfc] [--sample N] [--jobs 2] [--work DIR] \\
        ../shared/mibs/cisco ../shared/mibs/hp ../shared/mibs/juniper

Every file of each vendor folder (or, with --sample N, N files spread evenly over all of them) is
imported once per standard folder with

    CLI import --user-dir VENDOR-DIR --std-dir STD-DIR --program-dir PDIR -o OUT.vqlib FILE

and each library that was written is dumped with "CLI dump". The first --std folder is compared
with every other one: a file counts as equivalent when both imports fail, or both succeed and the
dumps (every entry field and lookup table row) are byte for byte the same.

--mixed NAME=DIR adds a folder made of the hand-written modules of the first --std folder
(tools/stdmib/generate.py OWN_MODULES) and every file of DIR, so that the comparison with DIR's
original modules differs from the first folder only where generated modules stand in.

--modules DIR also imports every module of DIR that the first --std folder holds as
<MODULE>.mib: the original (its standard folder: the hand-written modules and DIR) and the
generated one (its standard folder: the first --std folder), each as the chosen file, so that its
own objects become entries. The dumps are compared without the name, indicator and description
columns, which come from the DESCRIPTION texts that generated modules leave out.

Prints import success counts per vendor folder and standard folder, then each difference.
Exit status 0 when every comparison is equivalent, 1 otherwise.
"""

from __future__ import annotations

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, HERE)
from generate import OWN_MODULES, declared_module, read_text  # noqa: E402

# Dump columns filled from an object's DESCRIPTION text: left out of the --modules comparison.
PROSE_COLUMNS = {"name", "indicator", "description"}


def run(cmd: list[str], timeout: int) -> tuple[int, str, str]:
    try:
        proc = subprocess.run(cmd, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return 124, "", f"timed out after {timeout} s"
    return (proc.returncode, proc.stdout.decode("utf-8", "replace"),
            proc.stderr.decode("utf-8", "replace"))


def first_error(stderr: str, stdout: str) -> str:
    for line in (stderr + "\n" + stdout).splitlines():
        if "error" in line.lower():
            return line.strip()
    lines = [l for l in stderr.splitlines() if l.strip()]
    return lines[0].strip() if lines else ""


def without_prose(dump: str) -> str:
    lines = dump.split("\n")
    header = lines[0].split("\t")
    keep = [k for k, h in enumerate(header) if h not in PROSE_COLUMNS]
    out = []
    for line in lines:
        cells = line.split("\t")
        out.append("\t".join(cells[k] for k in keep) if len(cells) == len(header) else line)
    return "\n".join(out)


def import_and_dump(args, std_name: str, std_dir: str, vendor_dir: str, path: str, work: str) -> dict:
    base = f"{os.path.basename(vendor_dir)}__{os.path.basename(path)}__{std_name}"
    out = os.path.join(work, base + ".vqlib")
    rc, so, se = run([args.cli, "import", "--user-dir", vendor_dir, "--std-dir", std_dir,
                      "--program-dir", args.program_dir, "-o", out, path], args.timeout)
    result = {"rc": rc, "error": "" if rc == 0 else first_error(se, so), "dump": None}
    if rc == 0 and os.path.exists(out):
        drc, dump, derr = run([args.cli, "dump", out], args.timeout)
        result["dump"] = dump if drc == 0 else f"dump failed: {derr}"
    if os.path.exists(out):
        os.remove(out)
    return result


def make_mixed(first_std: str, source: str, target: str) -> None:
    os.makedirs(target)
    own = {m.lower() + ".mib" for m in OWN_MODULES}
    for name in sorted(os.listdir(first_std)):
        if name.lower() in own:
            shutil.copy2(os.path.join(first_std, name), os.path.join(target, name))
    for name in sorted(os.listdir(source)):
        path = os.path.join(source, name)
        if os.path.isfile(path) and not os.path.exists(os.path.join(target, name)):
            os.symlink(os.path.abspath(path), os.path.join(target, name))


def line_diff(a: str, b: str, limit: int = 4) -> list[str]:
    la, lb = a.splitlines(), b.splitlines()
    sa, sb = set(la), set(lb)
    only_a = [l for l in la if l not in sb]
    only_b = [l for l in lb if l not in sa]
    out = [f"{len(la)} vs {len(lb)} lines, {len(only_a)} only in the first, {len(only_b)} only in the second"]
    out += ["  < " + l[:200] for l in only_a[:limit]]
    out += ["  > " + l[:200] for l in only_b[:limit]]
    return out


def report_equivalence(pairs, first, second, title, normalise):
    """Prints how many (label, first result, second result) pairs gave the same library (after
    `normalise`), failed in both, or differ, with the differences; True when any differ."""
    same = both_failed = 0
    differences = []
    for label, a, b in pairs:
        if a["rc"] != 0 and b["rc"] != 0:
            both_failed += 1
        elif a["rc"] != 0 or b["rc"] != 0:
            differences.append((label, [f"{first}: exit {a['rc']} {a['error']}",
                                        f"{second}: exit {b['rc']} {b['error']}"]))
        elif normalise(a["dump"] or "") == normalise(b["dump"] or ""):
            same += 1
        else:
            differences.append((label, line_diff(normalise(a["dump"] or ""), normalise(b["dump"] or ""))))
    print(f"{title}{same} identical libraries, {both_failed} failed in both, {len(differences)} different")
    for label, lines in differences:
        print(f"  {label}")
        for line in lines:
            print(f"    {line}")
    return bool(differences)


def main(argv: list[str]) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("vendor_dirs", nargs="+")
    ap.add_argument("--cli", required=True)
    ap.add_argument("--program-dir", required=True)
    ap.add_argument("--std", action="append", default=[], metavar="NAME=DIR", required=True)
    ap.add_argument("--mixed", action="append", default=[], metavar="NAME=DIR")
    ap.add_argument("--modules", metavar="DIR", help="also compare each generated module with its original in DIR")
    ap.add_argument("--sample", type=int, default=0, help="import only N files spread over all folders")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--timeout", type=int, default=600)
    ap.add_argument("--work", help="folder for the libraries (default: a temporary folder)")
    ap.add_argument("--no-nice", action="store_true", help="run at normal priority")
    args = ap.parse_args(argv)
    if not args.no_nice:
        os.nice(10)

    stds = []
    for spec in args.std:
        name, _, folder = spec.partition("=")
        stds.append((name, os.path.abspath(folder)))
    work = args.work or tempfile.mkdtemp(prefix="stdmib-compare-")
    os.makedirs(work, exist_ok=True)
    for spec in args.mixed:
        name, _, folder = spec.partition("=")
        target = os.path.join(work, "std-" + name.replace("/", "_"))
        if os.path.exists(target):
            shutil.rmtree(target)
        make_mixed(stds[0][1], os.path.abspath(folder), target)
        stds.append((name, target))

    files = []
    for vendor in args.vendor_dirs:
        vendor = os.path.abspath(vendor)
        for name in sorted(os.listdir(vendor), key=lambda n: (n.lower(), n)):
            if os.path.isfile(os.path.join(vendor, name)):
                files.append((vendor, os.path.join(vendor, name)))
    if args.sample and args.sample < len(files):
        step = len(files) / args.sample
        files = [files[int(k * step)] for k in range(args.sample)]

    modules = []  # (module, original file, generated file)
    if args.modules:
        source = os.path.abspath(args.modules)
        mixed = os.path.join(work, "std-modules-original")
        if os.path.exists(mixed):
            shutil.rmtree(mixed)
        make_mixed(stds[0][1], source, mixed)
        for name in sorted(os.listdir(source), key=lambda n: (n.lower(), n)):
            path = os.path.join(source, name)
            module = declared_module(read_text(path)) if os.path.isfile(path) else None
            generated = os.path.join(stds[0][1], f"{module}.mib")
            if module and module not in OWN_MODULES and os.path.exists(generated):
                modules.append((module, os.path.join(mixed, name), generated))

    tasks = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for vendor, path in files:
            for std_name, std_dir in stds:
                tasks[(path, std_name)] = pool.submit(import_and_dump, args, std_name, std_dir, vendor, path, work)
        for module, original, generated in modules:
            tasks[(module, "original")] = pool.submit(import_and_dump, args, "original", mixed, mixed, original, work)
            tasks[(module, "generated")] = pool.submit(import_and_dump, args, "generated", stds[0][1], stds[0][1],
                                                       generated, work)
        results = {key: future.result() for key, future in tasks.items()}

    # Success counts.
    present = {os.path.basename(v) for v, _ in files}
    vendors = [os.path.basename(os.path.abspath(d)) for d in args.vendor_dirs]
    vendors = [v for k, v in enumerate(vendors) if v in present and v not in vendors[:k]]
    print(f"imports that succeeded (exit status 0), {len(files)} files:")
    print("folder".ljust(12) + "files".rjust(7) + "".join(name.rjust(max(12, len(name) + 2)) for name, _ in stds))
    for v in vendors:
        in_v = [p for vd, p in files if os.path.basename(vd) == v]
        row = v.ljust(12) + str(len(in_v)).rjust(7)
        for name, _ in stds:
            ok = sum(1 for p in in_v if results[(p, name)]["rc"] == 0)
            row += str(ok).rjust(max(12, len(name) + 2))
        print(row)

    # Imports that failed with the first folder, by error.
    failed = [(path, results[(path, stds[0][0])]["error"]) for _, path in files
              if results[(path, stds[0][0])]["rc"] != 0]
    if failed:
        print(f"\nfailed with {stds[0][0]}: {len(failed)}")
        for path, error in failed:
            print(f"  {os.path.basename(os.path.dirname(path))}/{os.path.basename(path)}: {error}")

    # Equivalence with the first folder.
    status = 0
    first = stds[0][0]
    for name, _ in stds[1:]:
        pairs = [(os.path.join(os.path.basename(vendor), os.path.basename(path)),
                  results[(path, first)], results[(path, name)]) for vendor, path in files]
        if report_equivalence(pairs, first, name, f"\n{first} vs {name}: ", lambda dump: dump):
            status = 1

    if modules:
        pairs = [(module, results[(module, "original")], results[(module, "generated")])
                 for module, _, _ in modules]
        title = (f"\nmodules imported themselves, original vs generated "
                 f"(without {', '.join(sorted(PROSE_COLUMNS))}): ")
        if report_equivalence(pairs, "original", "generated", title, without_prose):
            status = 1
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
