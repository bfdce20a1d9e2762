#!/usr/bin/env python3
"""Statement-deletion mutants of the program's own code: which lines can go unnoticed by the tests.

Usage:
    scripts/mutants.py [--limit N] [--files GLOB]... [-j N] [--timeout S] [--work DIR] [--list]

For each production source of app/ that the `ci` build compiles (not the *_test.cpp files, not
the *_testing.* test support; the mains are in, since the end-to-end tests run them), it
deletes one single-line statement at a time:
  call        `p.files.close(1);`, `GETBJ(...);`
  guard       a one-line `if (...) ...;` (`if (x) throw Error(...);`, `if (x) return;`), and a
              one-line `for (...) ...;` or `while (...) ...;` with its statement
  assignment  `x = ...;`, `x += ...;` (any compound operator), `++x;`, `x++;`, `--x;`, `x--;`
The line becomes `(void)0;`, so that it may stay the body of an `if` or a loop. Then the
build is brought up to date (only the mutated file recompiles, and what links it relinks) and
the tests run. A mutant that builds and passes the tests has survived: a line whose removal
no test notices. One that breaks the build (-Werror included: a deletion that leaves a
variable unused) is counted apart; one whose tests overrun the time counts as killed.

Where it works: a clone of the last commit (HEAD of the checkout the script lies in; what is
not committed is not seen) in a folder of its own, by default
$TMPDIR/penmap-mutants-<hash of the checkout's path>, configured with the `ci` preset. The
checkout is never touched. The folder is kept between runs, so a later run only rebuilds what
changed since; a lock keeps two runs out of one folder. After each mutant the file is put
back as committed, and whatever the tests left in the clone is removed.

Which tests run for a mutant: the build tells which programs relinked; the tests run are those
that start one of them, directly (their command) or through a test program that holds its
path (the end-to-end tests start penmap-headless). When none is found, every test runs. Tests
run through ctest with -j, stopping at the first failure, each test and the whole run of a
mutant under --timeout; with TMPDIR set to a fresh folder removed (and any mount the tests
left in it undone) after the mutant, no core dumps, every file a test writes capped at
512 MiB (a mutant that loops on a write fails instead of filling the disk) and each test
process's memory capped (1 to 4 GiB: half the machine's memory shared by the -j tests).

Options:
  --limit N     N mutants at most, spread evenly over the list (all when left out)
  --files GLOB  only the sources matching GLOB (a path from the top of the repository, as
                `app/conversion_*.cpp`; repeatable); default `app/*.cpp`
  -j N          parallel jobs for the build and the tests (default: the machine's cores)
  --timeout S   seconds for a mutant's tests (default: 5 times the whole suite's time at HEAD,
                60 at least)
  --work DIR    the folder of the clone and its build
  --list        list the mutants and stop (nothing is built: the sources the ci build leaves
                out are listed too)
Prints each mutant's outcome as it goes, then each survivor (file:line: the line) and the
counts. Exit status 0 when none survived, 1 when some did, 2 when the clone at HEAD does not
build or fails its tests.
"""
import argparse
import fcntl
import fnmatch
import hashlib
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRESET = "ci"
FILE_CAP = 512 << 20  # bytes, each file a test writes
GIB = 1 << 30
BUILD_TIMEOUT = 1800  # seconds, one build of a mutant

# The three kinds of statement, matched on a line with its comment taken off.
CALL = re.compile(r"^(?!(?:return|throw|delete|co_\w+)\b)[A-Za-z_][\w:.<>()\[\]-]*\(.*\);$")
GUARD = re.compile(r"^(?:if|for|while) \(.*\) [^{}]*;$")
ASSIGNMENT = re.compile(
    r"^(?:\*?[A-Za-z_][\w:.\[\]>-]*\s*(?:[-+*/%|&^]|<<|>>)?=\s*[^=].*;"
    r"|(?:\+\+|--)[A-Za-z_][\w.\[\]>-]*;|[A-Za-z_][\w.\[\]>-]*(?:\+\+|--);)$"
)


def strip_comment(line, in_block):
    """The code of line without its comments and with its literals blanked; and whether a
    block comment is still open at its end."""
    out = []
    i, n = 0, len(line)
    while i < n:
        if in_block:
            end = line.find("*/", i)
            if end < 0:
                return "".join(out), True
            i, in_block = end + 2, False
        elif line.startswith("//", i):
            break
        elif line.startswith("/*", i):
            in_block = True
            i += 2
        elif line[i] in "\"'":
            quote, j = line[i], i + 1
            while j < n and line[j] != quote:
                j += 2 if line[j] == "\\" else 1
            out.append(quote + "_" * max(0, min(j, n) - i - 1) + quote)
            i = j + 1
        else:
            out.append(line[i])
            i += 1
    return "".join(out), in_block


def balanced(code):
    return code.count("(") == code.count(")") and code.count("{") == code.count("}")


def find_mutants(relpath, text):
    """(relpath, 0-based line, kind) for each statement of one line in text that starts a
    statement (the code line before it ends one, or opens or closes a block)."""
    found = []
    in_block = False
    before = "{"  # the code line before, stripped
    for n, line in enumerate(text.split("\n")):
        code, in_block = strip_comment(line, in_block)
        code = code.strip()
        if not code:
            continue
        if code.startswith("#"):
            continue
        starts = before.endswith((";", "{", "}", ":", ")")) or re.search(r"\b(?:else|do)$", before)
        if starts and balanced(code):
            kind = None
            if GUARD.match(code):
                kind = "guard"
            elif ASSIGNMENT.match(code):
                kind = "assignment"
            elif CALL.match(code):
                kind = "call"
            if kind:
                found.append((relpath, n, kind))
        before = code
    return found


def run(cmd, cwd, timeout, env=None, limits=0, log=None):
    """Runs cmd in a process group of its own (all of it is killed at the timeout); returns
    (exit status or None at the timeout, its output). With limits (bytes of address space for
    each process), under the tests' limits."""

    def child_limits():
        resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_CAP, FILE_CAP))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        resource.setrlimit(resource.RLIMIT_AS, (limits, limits))

    proc = subprocess.Popen(
        cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT, start_new_session=True,
        preexec_fn=child_limits if limits else None)
    try:
        out, _ = proc.communicate(timeout=timeout)
        status = proc.returncode
    except BaseException:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        out, _ = proc.communicate()
        status = None
        if not isinstance(sys.exc_info()[1], subprocess.TimeoutExpired):
            raise
    text = out.decode(errors="replace")
    if log:
        with open(log, "a") as f:
            f.write("$ " + " ".join(cmd) + "\n" + text + "\n")
    return status, text


def git(args, cwd, check=True):
    return subprocess.run(["git"] + args, cwd=cwd, check=check, capture_output=True,
                          text=True).stdout


class Clone:
    """The clone at HEAD, its ci build and its tests."""

    def __init__(self, work, jobs, log):
        self.work, self.jobs, self.log = work, jobs, log
        self.src = os.path.join(work, "src")
        self.build = os.path.join(self.src, "build", PRESET)
        self.tmp = os.path.join(work, "tmp")
        # A mutant that loops on a store in memory (the in-memory file service) must not take
        # the machine's memory: each test process gets a share of it, whatever the tests run
        # at once take together staying under half of it (1 GiB at least, which every test fits
        # in, 4 GiB at most).
        memory = os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE")
        self.memory_cap = max(GIB, min(4 * GIB, memory // (2 * jobs)))

    def check_out(self):
        if not os.path.isdir(os.path.join(self.src, ".git")):
            os.makedirs(self.src, exist_ok=True)
            git(["init", "-q"], self.src)
        git(["fetch", "-q", REPO, "HEAD"], self.src)
        git(["checkout", "-q", "--force", "--detach", "FETCH_HEAD"], self.src)
        self.clean()
        return git(["rev-parse", "--short", "HEAD"], self.src).strip()

    def clean(self):
        """Puts every file back as committed and removes what the tests left (the build stays)."""
        git(["checkout", "-q", "--", "."], self.src)
        git(["clean", "-q", "-f", "-d", "-x", "-e", "/build/"], self.src)

    def configure_and_build(self):
        status, _ = run(["cmake", "--preset", PRESET], self.src, BUILD_TIMEOUT, log=self.log)
        return status == 0 and self.make()[0]

    def make(self):
        """Brings the build up to date: (whether it built, the number of steps it took)."""
        status, out = run(["cmake", "--build", self.build, "-j", str(self.jobs)], self.src,
                          BUILD_TIMEOUT, log=self.log)
        steps = re.findall(r"^\[\d+/(\d+)\]", out, re.M)
        return status == 0, int(steps[-1]) if steps else 0

    def compiled_sources(self):
        with open(os.path.join(self.build, "compile_commands.json")) as f:
            return {os.path.relpath(os.path.realpath(e["file"]), os.path.realpath(self.src))
                    for e in json.load(f)}

    def load_tests(self):
        """The tests by their ctest number, and the programs each one starts."""
        _, out = run(["ctest", "--test-dir", self.build, "--show-only=json-v1"], self.src, 300)
        tests = json.loads(out[out.index("{"):])["tests"]
        self.programs = set()
        for root, dirs, names in os.walk(self.build):
            dirs[:] = [d for d in dirs if d != "CMakeFiles"]
            for name in names:
                path = os.path.join(root, name)
                if os.access(path, os.X_OK) and is_elf(path):
                    self.programs.add(path)
        held = {}  # a program: the programs whose path it holds
        self.uses = {}  # a test's number: the programs it starts
        for number, test in enumerate(tests, start=1):
            started = {a for a in test.get("command", []) if a in self.programs}
            for program in list(started):
                if program not in held:
                    with open(program, "rb") as f:
                        data = f.read()
                    held[program] = {p for p in self.programs if p.encode() in data}
                started |= held[program]
            self.uses[number] = started
        return len(tests)

    def program_times(self):
        return {p: os.stat(p).st_mtime_ns for p in self.programs if os.path.exists(p)}

    def run_tests(self, numbers, timeout):
        """Runs the tests numbered (all when None): "passed", "failed", or "timed out" when a
        test or the whole run overran timeout."""
        self.remove_tmp()
        os.makedirs(self.tmp)
        # The tests that hand a folder to another user need the way to it open to all.
        for folder in (self.work, self.tmp):
            os.chmod(folder, 0o755)
        env = dict(os.environ, TMPDIR=self.tmp)
        cmd = ["ctest", "--test-dir", self.build, "-j", str(self.jobs), "--timeout",
               str(int(timeout)), "--stop-on-failure", "--output-on-failure"]
        if numbers is not None:
            chosen = os.path.join(self.work, "chosen-tests")
            with open(chosen, "w") as f:
                f.write("0,0,0," + ",".join(map(str, sorted(numbers))) + "\n")
            cmd += ["-I", chosen]
        try:
            status, out = run(cmd, self.src, timeout + 30, env=env, limits=self.memory_cap,
                              log=self.log)
        finally:
            self.remove_tmp()
            self.clean()
        if status is None or (status != 0 and "***Timeout" in out):
            return "timed out"
        return "passed" if status == 0 else "failed"

    def remove_tmp(self):
        if not os.path.exists(self.tmp):
            return
        # A test killed while it had a folder mounted (the small tmpfs, the read-only bind
        # mount) leaves the mount: it is undone before the folder goes.
        with open("/proc/self/mounts") as f:
            points = [line.split()[1].replace("\\040", " ") for line in f]
        for point in sorted((p for p in points if p.startswith(self.tmp + "/")), reverse=True):
            subprocess.run(["umount", "-l", point], capture_output=True)
        subprocess.run(["chmod", "-R", "u+rwx", self.tmp], capture_output=True)
        shutil.rmtree(self.tmp, ignore_errors=True)


def is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def spread(items, limit):
    if not limit or len(items) <= limit:
        return items
    step = len(items) / limit
    return [items[int(i * step)] for i in range(limit)]


def main():
    # --help tells what the top of this file does: its text less the usage line and the
    # options, which argparse tells.
    what, _, options = __doc__.partition("\nOptions:\n")
    parser = argparse.ArgumentParser(
        description=what.split("\n", 4)[4].strip(),
        epilog="Prints" + options.split("\nPrints", 1)[1],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--limit", type=int, help="N mutants at most, spread evenly")
    parser.add_argument("--files", action="append", metavar="GLOB",
                        help="only the sources matching GLOB (repeatable; default app/*.cpp)")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2,
                        help="parallel jobs for the build and the tests")
    parser.add_argument("--timeout", type=float,
                        help="seconds for one mutant's tests (default: 5 times the suite's)")
    parser.add_argument("--work", help="the folder of the clone and its build")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    args = parser.parse_args()
    globs = args.files or ["app/*.cpp"]

    work = args.work or os.path.join(
        tempfile.gettempdir(), "penmap-mutants-" + hashlib.sha1(REPO.encode()).hexdigest()[:8])
    os.makedirs(work, exist_ok=True)
    lock = open(os.path.join(work, "lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print(f"another run is using {work}", file=sys.stderr)
        return 2
    log = os.path.join(work, "log")
    open(log, "w").close()
    clone = Clone(work, args.jobs, log)
    started = time.time()
    head = clone.check_out()

    files = [f for f in git(["ls-files"], clone.src).split()
             if any(fnmatch.fnmatch(f, g) for g in globs)
             and not re.search(r"_test\.cpp$|_testing\.", os.path.basename(f))]
    mutants = []
    for f in files:
        with open(os.path.join(clone.src, f)) as text:
            mutants += find_mutants(f, text.read())
    if args.list:
        lines = {}
        for f, n, kind in spread(mutants, args.limit):
            if f not in lines:
                with open(os.path.join(clone.src, f)) as text:
                    lines[f] = text.read().split("\n")
            print(f"{f}:{n + 1}: {kind}: {lines[f][n].strip()}")
        print(f"{len(spread(mutants, args.limit))} of {len(mutants)} mutants")
        return 0

    print(f"building {head} with the {PRESET} preset in {clone.src} (log: {log})", flush=True)
    if not clone.configure_and_build():
        print(f"the clone at {head} does not build: see {log}")
        return 2
    compiled = clone.compiled_sources()
    left_out = sorted({f for f, _, _ in mutants} - compiled)
    mutants = [m for m in mutants if m[0] in compiled]
    files = sorted({f for f, _, _ in mutants})
    total = len(mutants)
    mutants = spread(mutants, args.limit)
    test_count = clone.load_tests()
    suite_start = time.time()
    if clone.run_tests(None, 3600) != "passed":
        print(f"the tests fail at {head}: see {log}")
        return 2
    suite_time = time.time() - suite_start
    timeout = args.timeout or max(60.0, 5 * suite_time)
    print(f"set up in {time.time() - started:.0f} s: {test_count} tests, {suite_time:.1f} s "
          f"for all; {len(mutants)} of {total} mutants of {len(files)} files"
          + (f" ({', '.join(left_out)} not built by {PRESET})" if left_out else ""), flush=True)

    counts = dict(killed=0, timed_out=0, survived=0, stillborn=0)
    survivors = []
    mutants_start = time.time()
    previous = None
    for i, (f, n, kind) in enumerate(mutants, start=1):
        path = os.path.join(clone.src, f)
        with open(path) as text:
            original = text.read()
        if previous and previous != f:
            clone.make()  # the file before, built as committed: the relinked programs are this one's
        previous = f
        lines = original.split("\n")
        statement = lines[n].strip()
        indent = lines[n][: len(lines[n]) - len(lines[n].lstrip())]
        lines[n] = indent + "(void)0;  // mutant"
        before = clone.program_times()
        mutant_start = time.time()
        try:
            with open(path, "w") as out:
                out.write("\n".join(lines))
            built, steps = clone.make()
            if not built:
                counts["stillborn"] += 1
                outcome, chosen = "did not build", ""
            else:
                after = clone.program_times()
                relinked = {p for p, t in after.items() if before.get(p) != t}
                numbers = {t for t, used in clone.uses.items() if used & relinked} or None
                chosen = f", {len(numbers) if numbers else 'all'} tests"
                result = clone.run_tests(numbers, timeout)
                if result == "timed out":
                    counts["timed_out"] += 1
                    outcome = "killed (timed out)"
                elif result == "passed":
                    counts["survived"] += 1
                    survivors.append(f"{f}:{n + 1}: {statement}")
                    outcome = "SURVIVED"
                else:
                    counts["killed"] += 1
                    outcome = "killed"
        finally:
            with open(path, "w") as out:
                out.write(original)
        print(f"[{i}/{len(mutants)}] {f}:{n + 1} {kind}: {outcome} "
              f"({time.time() - mutant_start:.1f} s, {steps} build steps{chosen})", flush=True)
    mutants_time = time.time() - mutants_start
    clone.make()  # the build as committed, for the next run

    for s in survivors:
        print("SURVIVED", s)
    per = mutants_time / len(mutants) if mutants else 0
    print(f"{len(mutants)} statement-deletion mutants of {len(files)} files at {head}: "
          f"{counts['killed'] + counts['timed_out']} killed ({counts['timed_out']} timed out), "
          f"{counts['survived']} survived, {counts['stillborn']} did not build; "
          f"{per:.1f} s a mutant, {time.time() - started:.0f} s in all")
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
