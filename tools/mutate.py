#!/usr/bin/env python3
"""Mutation pass: one small deliberate fault at a time, then the tests that should catch it.

Each fault in tools/mutations.txt is applied to a copy of the tree, the copy is rebuilt,
its unit tests run and its exporter's files compared with their stored digests; a fault
that passes all of them "survives". The working tree is never touched. A developer's tool,
not part of CI.

    python3 tools/mutate.py [--jobs N] [--only NAME-SUBSTRING] [--keep DIR] [--list FILE]
    python3 tools/mutate.py --check

Prints one line per fault and the survivors at the end. It exits 1 where a fault cannot be
used (its original lines no longer stand in the code once, or the faulty tree does not
build), so that the list cannot go stale unseen; survivors alone leave it 0. --check only
applies every fault to its file, without building: the unit tests run it.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(ROOT, "tools", "mutations.txt")
COPIED = [
    "CMakeLists.txt", "README.md", "LICENSE", "cmake", "docs", "include", "src", "tests", "bench",
    "data", "tools",
]
# The test that every fault still applies fails, of course, with a fault applied.
LEFT_OUT = "mutations_apply"


class Mutation:
    def __init__(self, name, path):
        self.name, self.path, self.before, self.after = name, path, [], []


def parse(text):
    """Blocks of '## name', '@ path', '- original line' and '+ replacement line'."""
    mutations = []
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("## "):
            mutations.append(Mutation(line[3:].strip(), None))
        elif line.startswith("@ "):
            mutations[-1].path = line[2:].strip()
        elif line.startswith("- ") or line == "-":
            mutations[-1].before.append(line[2:])
        elif line.startswith("+ ") or line == "+":
            mutations[-1].after.append(line[2:])
        elif line.strip() and not line.startswith("#"):
            raise SystemExit(f"{LIST}:{number}: cannot read {line!r}")
    for m in mutations:
        if not m.path or not m.before:
            raise SystemExit(f"{LIST}: fault {m.name!r} needs a path and original lines")
    return mutations


def apply(mutation, source):
    """The source with the fault in it. The original lines must match exactly one run of
    consecutive lines, each as a substring with surrounding white space ignored."""
    lines = source.split("\n")
    wanted = [b.strip() for b in mutation.before]
    starts = [i for i in range(len(lines) - len(wanted) + 1)
              if all(w in lines[i + k] for k, w in enumerate(wanted))]
    if len(starts) != 1:
        raise ValueError(f"original lines found {len(starts)} times in {mutation.path}")
    i = starts[0]
    if len(mutation.before) == len(mutation.after):
        for k, (b, a) in enumerate(zip(wanted, mutation.after)):
            lines[i + k] = lines[i + k].replace(b, a.strip(), 1)
    else:
        indent = re.match(r"\s*", lines[i]).group(0)
        lines[i:i + len(wanted)] = [indent + a.strip() for a in mutation.after]
    return "\n".join(lines)


def unapplied(mutations):
    """Each fault whose original lines do not stand once in its file, with why."""
    found = []
    for mutation in mutations:
        path = os.path.join(ROOT, mutation.path)
        try:
            with open(path) as f:
                apply(mutation, f.read())
        except (OSError, ValueError) as error:
            found.append((mutation, str(error)))
    return found


def run(command, cwd, timeout, env=None):
    """The command's outcome; one that outlives `timeout` is ended and has failed (a fault
    that hangs the tests is caught by them)."""
    try:
        return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, errors="replace", timeout=timeout, env=env)
    except subprocess.TimeoutExpired as expired:
        output = expired.stdout.decode(errors="replace") if isinstance(expired.stdout, bytes) \
            else (expired.stdout or "")
        return subprocess.CompletedProcess(command, -1, output + f"\ntimed out after {timeout} s")


class Worker:
    """A copy of the tree with a build of the unit tests, reused for one fault after another."""

    def __init__(self, base):
        self.tree = os.path.join(base, "tree")
        self.build = os.path.join(base, "build")
        self.last_output = ""
        os.makedirs(self.tree)
        for entry in COPIED:
            source = os.path.join(ROOT, entry)
            target = os.path.join(self.tree, entry)
            (shutil.copytree if os.path.isdir(source) else shutil.copy2)(source, target)
        configure = run(["cmake", "-S", self.tree, "-B", self.build, "-DCMAKE_BUILD_TYPE=Release",
                         "-DZELKRIN_TESTS=ON", "-DZELKRIN_E2E=OFF"],
                        ROOT, 600)
        if configure.returncode != 0 or not self.build_and_test()[0]:
            raise SystemExit("the unmutated copy does not build or pass:\n" + configure.stdout +
                             self.last_output)

    def build_and_test(self):
        built = run(["cmake", "--build", self.build, "-j", "2", "--target", "all", "tests"], self.tree, 600)
        self.last_output = built.stdout[-3000:]
        if built.returncode != 0:
            return False, "does not build"
        tested = run(["ctest", "--test-dir", self.build, "-L", "unit", "-E", LEFT_OUT, "-j", "2",
                      "--timeout", "300"],
                     self.tree, 600)
        self.last_output = tested.stdout[-3000:]
        if tested.returncode == -1:
            return False, "the unit tests hang"
        if tested.returncode != 0:
            failed = re.findall(r"\d+ - (\S+) \(", tested.stdout)
            return False, f"{len(failed)} failing, e.g. {failed[0] if failed else '?'}"
        # The exporter's files against their stored digests: a few seconds, and they hold
        # every format's bytes at details other than the viewer's.
        stored = run([sys.executable, "-m", "unittest", "test_same_files"],
                     os.path.join(self.tree, "tests", "export"), 600,
                     dict(os.environ, ZELKRIN_EXPORT=os.path.join(self.build, "zelkrin-export")))
        self.last_output = stored.stdout[-3000:]
        if stored.returncode != 0:
            return False, "the exporter's files differ from their stored digests"
        return True, "all unit tests pass, and the exporter's files are the stored ones"

    def try_fault(self, mutation):
        path = os.path.join(self.tree, mutation.path)
        with open(path) as f:
            original = f.read()
        try:
            mutated = apply(mutation, original)
        except ValueError as error:
            return "not applied", str(error)
        try:
            with open(path, "w") as f:
                f.write(mutated)
            passed, detail = self.build_and_test()
        finally:
            with open(path, "w") as f:
                f.write(original)
        if detail == "does not build":
            return "not built", detail
        return ("SURVIVES" if passed else "killed"), detail


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=max(1, min(6, (os.cpu_count() or 2) // 2)))
    parser.add_argument("--only", default="", help="run the faults whose name contains this")
    parser.add_argument("--keep", help="build the copies here and keep them")
    parser.add_argument("--list", default=LIST, help="the faults' file (tools/mutations.txt)")
    parser.add_argument("--check", action="store_true",
                        help="only apply each fault to its file, without building")
    args = parser.parse_args()

    with open(args.list) as f:
        mutations = [m for m in parse(f.read()) if args.only in m.name]
    if args.check:
        for mutation, why in unapplied(mutations):
            print(f"not applied  {mutation.name} ({why})")
        return 1 if unapplied(mutations) else 0
    base = args.keep or tempfile.mkdtemp(prefix="zelkrin-mutants-")
    print(f"{len(mutations)} faults, {args.jobs} copies of the tree in {base}", flush=True)
    with ThreadPoolExecutor(args.jobs) as pool:
        workers = list(pool.map(lambda n: Worker(os.path.join(base, f"copy{n}")),
                                range(args.jobs)))
    free = list(workers)

    def one(mutation):
        worker = free.pop()
        try:
            outcome, detail = worker.try_fault(mutation)
        finally:
            free.append(worker)
        print(f"{outcome:12} {mutation.name} ({detail})", flush=True)
        return mutation, outcome

    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, mutations))
    survivors = [m for m, outcome in results if outcome == "SURVIVES"]
    unusable = [m for m, outcome in results if outcome in ("not applied", "not built")]
    killed = len(results) - len(survivors) - len(unusable)
    print(f"\n{killed} killed, {len(survivors)} survive, {len(unusable)} not usable")
    for m in survivors:
        print(f"  survives: {m.name}")
    for m in unusable:
        print(f"  not usable: {m.name}")
    if not args.keep:
        shutil.rmtree(base, ignore_errors=True)
    return 1 if unusable else 0


if __name__ == "__main__":
    sys.exit(main())
