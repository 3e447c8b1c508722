#!/usr/bin/python3
"""Mutated drawings through the programs as users run them: crashes, hangs, false passes.

Each mutant is a seed drawing with one to three damages of the kinds files suffer (lines
lost, doubled, swapped or cut, a byte changed, a word of the DXF structure put where it
does not belong, a name's case changed). It is run through `ktdxf info`, `ktdxf check`,
`ktstandards check` and `ktstandards fix` in a folder beside the seed's standards files.

A crash is a run ended by a signal or one whose standard error holds a sanitizer's report;
a hang is a run longer than the time limit. A false pass is a `ktstandards check` that
passes (status 0) a mutant in which an independent reader (ezdxf, Debian's python3-ezdxf,
in its recovering mode) finds more layer, linetype, text style or dimension style records
than ktstandards read: records the check never saw.

    /usr/bin/python3 fuzz/mutants/mutants.py --build build-asan --count 20000 --jobs 2

Only the standard library and python3-ezdxf are used (no lockfile: nothing is installed
but Debian packages). The summary goes to standard output; the mutants that broke a
promise are kept in the work folder with what each run said.
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

STYLE_TABLES = {"layers": "LAYER", "linetypes": "LTYPE", "text_styles": "STYLE",
                "dimension_styles": "DIMSTYLE"}

# Words of the DXF structure a damaged file puts where they do not belong.
WORDS = ["SECTION", "ENDSEC", "TABLE", "ENDTAB", "BLOCK", "ENDBLK", "EOF", "TABLES",
         "tables", "TABLEZ", "TAB\xc5ES", "HEADER", "CLASSES", "CLASS", "BLOCKS", "ENTITIES",
         "OBJECTS", "THUMBNAILIMAGE", "ACDSDATA", "LAYER", "LTYPE", "STYLE", "DIMSTYLE",
         "BLOCK_RECORD", "INSERT", "0", "2", "5", "100", "330", "  0", "  2", "999", ""]

SANITIZER_MARKS = ("AddressSanitizer", "UndefinedBehaviorSanitizer", "runtime error:",
                   "LeakSanitizer", "terminate called", "Segmentation fault")


def mutate(lines, rng):
    """The lines with one damage; `lines` is not changed."""
    out = list(lines)
    if not out:
        return out
    # Damage near the structure is what hides tables: half of the damages go there.
    structural = [i for i, l in enumerate(out) if l.strip() in
                  ("SECTION", "ENDSEC", "TABLE", "ENDTAB", "BLOCK", "ENDBLK", "TABLES")]
    if structural and rng.random() < 0.5:
        at = min(max(0, rng.choice(structural) + rng.randint(-4, 4)), len(out) - 1)
    else:
        at = rng.randrange(len(out))
    kind = rng.randrange(8)
    if kind == 0:
        del out[at:at + rng.randint(1, 6)]
    elif kind == 1:
        out.insert(at, out[at])
    elif kind == 2:
        other = rng.randrange(len(out))
        out[at], out[other] = out[other], out[at]
    elif kind == 3:
        out[at] = rng.choice(WORDS)
    elif kind == 4:
        line = out[at]
        if line:
            i = rng.randrange(len(line))
            out[at] = line[:i] + chr(rng.choice([0, 9, 13, 27, 32, 48, 65, 0xC5, 0x7F])) + \
                line[i + 1:]
    elif kind == 5:
        out[at] = out[at].lower() if rng.random() < 0.5 else out[at] + " "
    elif kind == 6:
        del out[at:]
    else:
        out.insert(at, rng.choice(WORDS))
        out.insert(at, "  0")
    return out


def make_mutant(text, rng):
    lines = text.split("\n")
    for _ in range(rng.randint(1, 3)):
        lines = mutate(lines, rng)
    return "\n".join(lines)


def style_records_ezdxf(path):
    """Style records an independent reader finds; None when it cannot read the file."""
    try:
        import ezdxf
        from ezdxf import recover
        doc, _ = recover.readfile(path)
    except Exception:  # the file is beyond recovery for it too
        return None
    return {key: sum(1 for _ in getattr(doc, attr))
            for key, attr in (("layers", "layers"), ("linetypes", "linetypes"),
                              ("text_styles", "styles"), ("dimension_styles", "dimstyles"))}


def run(cmd, cwd, timeout):
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"status": "hang", "err": ""}
    err = p.stderr.decode("utf-8", "replace")
    return {"status": p.returncode, "out": p.stdout.decode("utf-8", "replace"), "err": err}


def broke(result):
    """What a run did that no input may make it do, or None."""
    if result["status"] == "hang":
        return "hang"
    if isinstance(result["status"], int) and result["status"] < 0:
        return "signal %d" % -result["status"]
    for mark in SANITIZER_MARKS:
        if mark in result["err"]:
            return "sanitizer: " + mark
    return None


def check_mutant(job):
    """Runs one mutant; a dict of what it broke (empty when nothing)."""
    build, folder, name, text, standards, timeout = job
    path = os.path.join(folder, name)
    with open(path, "w", encoding="latin-1", errors="replace", newline="") as f:
        f.write(text)
    bin_ = os.path.join(build, "bin")
    std = ["--standards", standards] if standards else []
    runs = {
        "info": run([os.path.join(bin_, "ktdxf"), "info", name, "--json"], folder, timeout),
        "integrity": run([os.path.join(bin_, "ktdxf"), "check", name], folder, timeout),
        "check": run([os.path.join(bin_, "ktstandards"), "check", "--jobs", "1"] + std + [name],
                     folder, timeout),
        "fix": run([os.path.join(bin_, "ktstandards"), "fix", "--jobs", "1", "--output-dir",
                    "out"] + std + [name], folder, timeout),
    }
    found = {k: why for k, r in runs.items() if (why := broke(r))}
    verdict = {"name": name, "broke": found, "check": runs["check"]["status"]}
    if runs["check"]["status"] == 0:
        ours = None
        try:
            ours = json.loads(runs["info"]["out"])["tables"]
        except Exception:
            pass
        theirs = style_records_ezdxf(path)
        if theirs is not None:
            hidden = {k: (ours.get(k, 0) if ours else 0, n) for k, n in theirs.items()
                      if n > (ours.get(k, 0) if ours else 0)}
            if hidden:
                verdict["false_pass"] = hidden
    if found or "false_pass" in verdict:
        with open(path + ".json", "w") as f:
            json.dump({"verdict": verdict, "runs": runs}, f, indent=1)
    else:
        os.remove(path)
    return verdict


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(root, "build"))
    ap.add_argument("--count", type=int, default=2000)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--seed", type=int, default=26)
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--work", default=None, help="folder for the mutants (default: a new one)")
    args = ap.parse_args()
    # The runs start in the mutants' folders: the programs are named from the root.
    args.build = os.path.abspath(args.build)
    # Qt's platform plugin keeps a few objects until exit; leaks of our own are still told.
    os.environ.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" %
                          os.path.join(root, "tests", "lsan.supp"))

    # Seeds: drawings with violations, beside the standards files they are checked with.
    samples = os.path.join(root, "data", "samples")
    batch = os.path.join(root, "tests", "tools", "ktstandards", "data")
    seeds = [(samples, "office-drawing.dxf", None)]
    seeds += [(batch, n, None) for n in ("plan.dxf", "site.dxf", "dims.dxf")]
    corpus = os.path.join(root, "tests", "data", "corpus")
    office = os.path.join(samples, "office-standards.dxf")
    for sub, n in (("ezdxf", "mtext_text_frame.dxf"), ("openscad", "example009.dxf"),
                   ("ezdxf", "Leica_Disto_S910.dxf")):
        seeds.append((os.path.join(corpus, sub), n, office))

    work = args.work or tempfile.mkdtemp(prefix="kt-mutants-")
    rng = random.Random(args.seed)
    folders = []
    for i, (src, name, standards) in enumerate(seeds):
        folder = os.path.join(work, "seed%d" % i)
        shutil.copytree(src, folder, dirs_exist_ok=True)
        os.makedirs(os.path.join(folder, "out"), exist_ok=True)
        with open(os.path.join(src, name), encoding="latin-1", newline="") as f:
            folders.append((folder, f.read(), standards))

    def jobs():
        for n in range(args.count):
            folder, text, standards = folders[n % len(folders)]
            yield (args.build, folder, "m%06d.dxf" % n, make_mutant(text, rng), standards,
                   args.timeout)

    totals = {"mutants": 0, "crashes": 0, "hangs": 0, "false_passes": 0, "passed": 0,
              "refused": 0}
    bad = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for v in pool.map(check_mutant, jobs()):
            totals["mutants"] += 1
            totals["passed"] += v["check"] == 0
            totals["refused"] += v["check"] == 2
            if any(w == "hang" for w in v["broke"].values()):
                totals["hangs"] += 1
            elif v["broke"]:
                totals["crashes"] += 1
            if "false_pass" in v:
                totals["false_passes"] += 1
            if v["broke"] or "false_pass" in v:
                bad.append(v)
            if totals["mutants"] % 1000 == 0:  # a long run says how far it is
                print("%(mutants)d mutants, %(crashes)d crashes, %(hangs)d hangs, "
                      "%(false_passes)d false passes" % totals, file=sys.stderr, flush=True)
    print(json.dumps({"totals": totals, "work": work, "broken": bad[:50]}, indent=1))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
