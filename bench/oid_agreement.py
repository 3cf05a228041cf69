#!/usr/bin/python3
"""OID agreement with libsmi, folder by folder.

For every folder of the shared MIB corpus, imports each MIB file into one library with
tolvane-cli and scores that library with the libsmi oracle (../shared/oracle): precision
(our OIDs that libsmi knows as a scalar or column) and recall (libsmi's pollable objects that
we produce). The oracle's answers are cached per file, since libsmi takes about a second per
file.

    /usr/bin/python3 bench/oid_agreement.py [--cli build/bin/tolvane-cli] [--folders rfc,cisco]
        [--cache build/oid-agreement] [--limit 200]

Standard folder: for rfc/ our stdmib/; for the other folders a folder holding rfc/'s files
plus the stdmib/ modules that rfc/ lacks (RFC-1212, RFC-1215, ...).
Writes a summary table to stdout and the full comparison of each folder (misses, extras) as
JSON into the cache folder.
"""
import argparse
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SHARED = os.path.normpath(os.path.join(ROOT, "..", "shared"))
ORACLE = os.path.join(SHARED, "oracle")
MIB_EXT = (".mib", ".my", ".txt")


def mib_files(folder):
    names = [n for n in os.listdir(folder)
             if n.lower().endswith(MIB_EXT) and os.path.isfile(os.path.join(folder, n))]
    return [os.path.join(folder, n) for n in sorted(names, key=lambda n: (n.lower(), n))]


def combined_std_folder(cache, rfc, stdmib):
    """rfc/'s files plus the stdmib modules whose module rfc/ lacks, as symbolic links."""
    out = os.path.join(cache, "std-rfc-plus-stdmib")
    os.makedirs(out, exist_ok=True)
    have = set()
    for path in mib_files(rfc):
        have.add(os.path.splitext(os.path.basename(path))[0].upper())
        link = os.path.join(out, os.path.basename(path))
        if not os.path.lexists(link):
            os.symlink(path, link)
    for name in sorted(os.listdir(stdmib)):
        module = os.path.splitext(name)[0].upper()
        link = os.path.join(out, name)
        if module not in have and not os.path.lexists(link):
            os.symlink(os.path.join(stdmib, name), link)
    return out


def oracle_tsv(path, search_dirs, cache_dir):
    """libsmi's rows for one file, cached; returns (rows text without header, header)."""
    os.makedirs(cache_dir, exist_ok=True)
    out = os.path.join(cache_dir, os.path.basename(path) + ".tsv")
    if not os.path.exists(out):
        res = subprocess.run(["/usr/bin/python3", os.path.join(ORACLE, "smi_oids.py"), path] + search_dirs,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
        with open(out + ".tmp", "w") as f:
            f.write(res.stdout)
        with open(out + ".err", "w") as f:
            f.write(res.stderr)
        os.replace(out + ".tmp", out)
    with open(out) as f:
        lines = f.read().splitlines()
    return lines[:1], lines[1:]


def run_import(cli, files, user_dir, std_dir, out):
    res = subprocess.run([cli, "import", "--user-dir", user_dir, "--std-dir", std_dir, "-o", out] + files,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
    text = res.stdout + res.stderr
    return {
        "exit": res.returncode,
        "parse_errors": len(re.findall(r":\d+:\d+: error: ", text)),
        "unresolved_reports": len(re.findall(r"^OIDs that could not be completely resolved", text, re.M)),
        "reports": len(re.findall(r"^Report for ", text, re.M)),
        "log": text,
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "bin", "tolvane-cli"))
    ap.add_argument("--mibs", default=os.path.join(SHARED, "mibs"))
    ap.add_argument("--folders", default="rfc,net-snmp,cisco,juniper,hp")
    ap.add_argument("--cache", default=os.path.join(ROOT, "build", "oid-agreement"))
    ap.add_argument("--limit", type=int, default=200, help="misses/extras kept per folder in the JSON")
    ap.add_argument("--oracle-only", action="store_true", help="only fill the oracle cache")
    args = ap.parse_args()

    if not os.path.isdir(args.mibs):
        print("no MIB corpus at %s: nothing to do" % args.mibs)
        return 0
    os.makedirs(args.cache, exist_ok=True)
    rfc = os.path.join(args.mibs, "rfc")
    stdmib = os.path.join(ROOT, "stdmib")
    vendor_std = combined_std_folder(args.cache, rfc, stdmib)

    print("%-9s %6s %8s %6s %8s %9s %9s %9s" % ("folder", "files", "entries", "parse", "oracle",
                                                 "precision", "recall", "recall-rd"))
    for name in args.folders.split(","):
        folder = os.path.join(args.mibs, name)
        files = mib_files(folder)
        search = [folder] if name == "rfc" else [folder, rfc]
        header, rows = None, []
        for path in files:
            h, r = oracle_tsv(path, search, os.path.join(args.cache, "oracle", name))
            header = header or h
            rows.extend(r)
        if args.oracle_only:
            print("%-9s %6d oracle rows %d" % (name, len(files), len(rows)))
            continue
        tsv = os.path.join(args.cache, name + ".tsv")
        with open(tsv, "w") as f:
            f.write("\n".join((header or []) + rows) + "\n")
        lib = os.path.join(args.cache, name + ".vqlib")
        std = os.path.join(ROOT, "stdmib") if name == "rfc" else vendor_std
        imp = run_import(args.cli, files, folder, std, lib)
        with open(os.path.join(args.cache, name + ".log"), "w") as f:
            f.write(imp["log"])
        res = subprocess.run(["/usr/bin/python3", os.path.join(ORACLE, "compare_library.py"), lib, tsv,
                              "--json", "--limit", str(args.limit)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if res.returncode != 0:
            print("%-9s compare failed: %s" % (name, res.stderr.strip()))
            continue
        score = json.loads(res.stdout)
        with open(os.path.join(args.cache, name + ".json"), "w") as f:
            json.dump({"import": {k: v for k, v in imp.items() if k != "log"}, "score": score}, f, indent=1)
        fmt = lambda v: "-" if v is None else "%.4f" % v
        print("%-9s %6d %8d %6d %8d %9s %9s %9s" % (name, len(files), score["entries"], imp["parse_errors"],
                                                   score["oracle_expected"], fmt(score["precision"]),
                                                   fmt(score["recall"]), fmt(score["recall_readable"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
