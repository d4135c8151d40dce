#!/usr/bin/env python3
"""Runs the four programs over fixed folders of models and compares what they
make (every side file, console line, report line, JSON object and page) with
the digests in expected.sha256 beside this script, so that a change meant to
keep the outputs keeps every byte of them.

  check_outputs.py --bin DIR --corpus-maker PROGRAM [--write] [--keep FOLDER]

DIR holds extentgen, attachgen, sidecheck and sideview; PROGRAM is
make_bench_corpus. The folders: samples/, fuzz/regressions/ and a corpus of
the benchmark's generator. Each model lies in a folder of its own, so that
the tools' passes come in one order whatever order the system lists names
in; each tool runs twice on it, once with its two streams apart and once
with them merged (the order of the lines between the streams).

--write writes the digests instead of comparing them (for a change that
means to change the outputs: say why in its commit). --keep keeps every
output in FOLDER, to compare two builds with diff -r.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
EXPECTED = os.path.join(HERE, "expected.sha256")
# Models of the benchmark's generator: enough for every kind it makes.
CORPUS_MODELS = 300


def run(command, folder, merged=False):
    """Runs `command` in `folder` without a terminal or input; returns
    (status, stdout, stderr) as bytes (stderr empty when merged)."""
    result = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT if merged else subprocess.PIPE,
                            start_new_session=True, check=False)
    return result.returncode, result.stdout, result.stderr or b""


class Outputs:
    """Outputs by name; each name's digest goes into the manifest, and with
    --keep each output into a file."""

    def __init__(self, keep):
        self.digests = {}
        self.keep = keep

    def add(self, name, data):
        digest = self.digests.setdefault(name, hashlib.sha256())
        digest.update(len(data).to_bytes(8, "little"))
        digest.update(data)
        if self.keep:
            path = os.path.join(self.keep, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "ab") as out:
                out.write(data + b"\n---\n")

    def manifest(self):
        return "".join(f"{self.digests[name].hexdigest()}  {name}\n" for name in sorted(self.digests))


def side_files(folder):
    return sorted(name for name in os.listdir(folder) if not name.lower().endswith(".md3"))


def tools_on(models, work, bin_dir, outputs, set_name):
    """Each model in a folder of its own under `work`; both tools run there."""
    os.makedirs(work)
    for index, model in enumerate(models):
        folder = os.path.join(work, f"{index:04d}")
        os.makedirs(folder)
        shutil.copyfile(model, os.path.join(folder, os.path.basename(model)))
        for tool in ("extentgen", "attachgen"):
            program = os.path.join(bin_dir, tool)
            status, out, err = run([program], folder)
            outputs.add(f"{set_name}/{tool}/status", str(status).encode())
            outputs.add(f"{set_name}/{tool}/stdout", out)
            outputs.add(f"{set_name}/{tool}/stderr", err)
            _, both, _ = run([program], folder, merged=True)
            outputs.add(f"{set_name}/{tool}/merged", both)
        for name in side_files(folder):
            with open(os.path.join(folder, name), "rb") as side:
                outputs.add(f"{set_name}/side-files", name.encode() + b"\0" + side.read())


def reports_on(work, bin_dir, outputs, set_name):
    """sidecheck and sideview over the folders the tools wrote, then over
    the same with side files removed, damaged and left behind, after
    --update has mended them, and after --prune has removed what no model
    calls for."""
    sidecheck = os.path.join(bin_dir, "sidecheck")
    sideview = os.path.join(bin_dir, "sideview")

    def reports(stage):
        for arguments in (["-r", "."], ["-r", "-q", "."], ["-r", "--json", "."]):
            status, out, err = run([sidecheck, "-j", "2"] + arguments, work)
            outputs.add(f"{set_name}/sidecheck/{stage}/{' '.join(arguments)}", b"%d\n%s\n%s" % (status, out, err))
        # Named relative to the folder, as the line that names it shows it.
        page = f"../{set_name}-{stage}.html"
        status, out, err = run([sideview, "-r", "-o", page, "."], work)
        outputs.add(f"{set_name}/sideview/{stage}/console", b"%d\n%s\n%s" % (status, out, err))
        with open(os.path.join(work, page), "rb") as html:
            outputs.add(f"{set_name}/sideview/{stage}/page", html.read())

    reports("current")
    folders = sorted(os.listdir(work))
    for index, name in enumerate(folders):
        folder = os.path.join(work, name)
        files = side_files(folder)
        if index % 7 == 1 and files:
            os.remove(os.path.join(folder, files[0]))
        elif index % 5 == 2 and files:
            with open(os.path.join(folder, files[-1]), "ab") as side:
                side.write(b"\0")
        elif index % 11 == 3:
            with open(os.path.join(folder, "orphan.bounds"), "wb") as side:
                side.write(b"BND3")
            with open(os.path.join(folder, ".left.tag.17.0a1b2c3d.tmp"), "wb") as side:
                side.write(b"a run that died")
    reports("damaged")
    status, out, err = run([sidecheck, "-r", "--update", "-j", "2", "."], work)
    outputs.add(f"{set_name}/sidecheck/update", b"%d\n%s\n%s" % (status, out, err))
    reports("updated")
    # What no model calls for removed, and the check after it.
    for stage, arguments in (("prune", ["--update", "--prune"]), ("pruned", [])):
        status, out, err = run([sidecheck, "-r", "-j", "2"] + arguments + ["."], work)
        outputs.add(f"{set_name}/sidecheck/{stage}", b"%d\n%s\n%s" % (status, out, err))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--corpus-maker", required=True)
    parser.add_argument("--write", action="store_true")
    parser.add_argument("--keep")
    options = parser.parse_args()
    options.bin = os.path.abspath(options.bin)
    options.corpus_maker = os.path.abspath(options.corpus_maker)
    if options.keep:
        shutil.rmtree(options.keep, ignore_errors=True)
    outputs = Outputs(options.keep)
    with tempfile.TemporaryDirectory(prefix="md3tools-outputs.") as scratch:
        corpus = os.path.join(scratch, "corpus")
        os.makedirs(corpus)
        subprocess.run([options.corpus_maker, "models", corpus, str(CORPUS_MODELS)], check=True,
                       stdout=subprocess.DEVNULL)
        sets = {
            "samples": os.path.join(ROOT, "samples"),
            "regressions": os.path.join(ROOT, "fuzz", "regressions"),
            "corpus": corpus,
        }
        for set_name, folder in sets.items():
            models = sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".md3"))
            work = os.path.join(scratch, "work", set_name)
            tools_on(models, work, options.bin, outputs, set_name)
            reports_on(work, options.bin, outputs, set_name)
    manifest = outputs.manifest()
    if options.write:
        with open(EXPECTED, "w") as out:
            out.write(manifest)
        print(f"wrote {EXPECTED}: {len(outputs.digests)} outputs")
        return 0
    with open(EXPECTED) as expected_file:
        expected = expected_file.read()
    if manifest == expected:
        print(f"every output is as before: {len(outputs.digests)} outputs")
        return 0
    old = dict(reversed(line.split("  ", 1)) for line in expected.splitlines())
    new = dict(reversed(line.split("  ", 1)) for line in manifest.splitlines())
    for name in sorted(set(old) | set(new)):
        if old.get(name) != new.get(name):
            print(f"changed: {name}", file=sys.stderr)
    print("outputs differ from tests/outputs/expected.sha256: compare two builds with --keep, and where the change "
          "is meant, write the digests again with --write and say why in the commit", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
