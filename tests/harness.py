"""Runs the built rostrix as a user would and hands back the exact bytes."""

import atexit
import os
import pty
import re
import resource
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

ROSTRIX = os.environ.get("ROSTRIX") or os.path.join(
    os.path.dirname(__file__), "..", "build", "rostrix")
SOURCE = os.environ.get("ROSTRIX_SOURCE") or os.path.dirname(
    os.path.dirname(os.path.abspath(__file__)))
# One table of cases drives both builds. ROSTRIX_RUNNER names a command that
# runs the program: wine for rostrix.exe, or valgrind; empty to run it
# directly. WINDOWS marks the few places where the platform really differs.
RUNNER = shlex.split(os.environ.get("ROSTRIX_RUNNER", ""))
WINDOWS = ROSTRIX.lower().endswith(".exe")


# How many runs of the program each suite started, and how many of them went
# through the runner: printed when the suite ends, so that a runner that
# never took effect shows (ctest -V, or tests/reliability.sh).
RUNS = {"runner": 0, "direct": 0, "wine_restarts": 0}

# What Wine prints, with status 1, when it could not start the program at
# all (seen on a loaded machine); the program never prints it itself.
WINE_DID_NOT_START = b"Application could not be started"


def program():
    """The command that starts the program under test, through the runner."""
    RUNS["runner" if RUNNER else "direct"] += 1
    return RUNNER + [os.path.abspath(ROSTRIX)]


def direct_program():
    """The program itself, for the few runs that a tool such as strace must
    start directly."""
    RUNS["direct"] += 1
    return [os.path.abspath(ROSTRIX)]


@atexit.register
def _count_runs():
    suite = os.path.basename(sys.argv[-1])
    if not RUNNER and not RUNS["direct"]:
        return  # a suite that runs no program of its own
    if RUNNER:
        print("harness: %s: %d program runs through the runner '%s', %d "
              "without" % (suite, RUNS["runner"], " ".join(RUNNER),
                           RUNS["direct"]), file=sys.stderr)
        if RUNS["wine_restarts"]:
            print("harness: %s: %d runs started again after Wine could not "
                  "start the program" % (suite, RUNS["wine_restarts"]),
                  file=sys.stderr)
    else:
        print("harness: %s: %d program runs, no runner"
              % (suite, RUNS["direct"]), file=sys.stderr)


def require_tools(*tools):
    """Skips the test when a tool is missing, or fails it under CI, whose
    .ci/run installs every tool a test needs."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if not missing:
        return
    message = "missing tools: " + " ".join(missing)
    if os.environ.get("CI"):
        raise AssertionError(message + " (.ci/run should have installed them)")
    raise unittest.SkipTest(message)


def linux_only(reason):
    """Skips a test for the Windows build; `reason` says what it needs."""
    return unittest.skipIf(WINDOWS, "Linux only: " + reason)

# Every run of the program, directly or through a shell or a tool, is
# bounded: a session (process group) of its own, killed whole when its time
# is up, and a file-size limit, so that a run that writes without end fails
# at once instead of filling the disk.
FILE_SIZE_LIMIT = 64 << 20


def bounded_start(then=None):
    """What a bounded run does in the child before it starts: the limit,
    then `then`."""
    def start():
        resource.setrlimit(resource.RLIMIT_FSIZE,
                           (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))
        if then is not None:
            then()
    return start


def start_bounded(command, preexec_fn=None, **kw):
    """subprocess.Popen in a session of its own, under the file-size limit;
    stop it with kill_bounded."""
    return subprocess.Popen(command, start_new_session=True,
                            preexec_fn=bounded_start(preexec_fn), **kw)


def kill_bounded(process):
    """Kills the whole process group of a run from start_bounded."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def run_bounded(command, input=None, timeout=20, **kw):
    """subprocess.run, bounded: on timeout the run's whole process group is
    killed, then TimeoutExpired is raised."""
    if input is not None:
        kw["stdin"] = subprocess.PIPE
    process = start_bounded(command, **kw)
    try:
        out, err = process.communicate(input, timeout=timeout)
    except subprocess.TimeoutExpired:
        kill_bounded(process)
        process.communicate()
        raise
    finally:
        kill_bounded(process)  # a failure in the test itself
    return subprocess.CompletedProcess(command, process.returncode, out, err)


USAGE = (b"Rostrix (-O) (Comma.txt) (New.ZKT)\r\n"
         b"All parameters optional. -O skips file overwrite check.\r\n")
ASK_IN = b"Enter Input File: "
ASK_OUT = b"Enter Output File: "
QUESTION = b"Overwrite file? (Y/N) "
CONSTANT = b"\t00000000\t000101000000\t000101000000\t000101000000\r\n"


def header(name):
    return b"# Quorvex List Membership File for list '" + name + b"'\r\n"


def member(mode, who, description=b"", flags=b"--"):
    return (mode + b"\t" + who + b"\t" + description + b"\t" + flags +
            b"-" * 14 + CONSTANT)


def counted(n):
    return b"%d Records converted\r\n" % n


def report(number):
    """A pattern for stdout that ends with the run-time error report."""
    return re.compile(rb"Runtime error %3d at [0-9A-F]{8}\r\n\Z" % number)


def raw_output(fd):
    """Turns output processing off on terminal `fd`, so that the bytes on
    the screen are the bytes the program wrote."""
    attrs = termios.tcgetattr(fd)
    attrs[1] &= ~termios.OPOST
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


def read_terminal(fd, until=None, timeout=10):
    """What reaches the master end `fd` of a pseudo-terminal: until the bytes
    `until` have come, the program has ended (its end closed), or `timeout`
    seconds have passed."""
    seen = b""
    deadline = time.monotonic() + timeout
    while (until is None or until not in seen) and time.monotonic() < deadline:
        if not select.select([fd], [], [], 0.1)[0]:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the program has ended
            break
        if not chunk:
            break
        seen += chunk
    return seen


class Result:
    def __init__(self, completed):
        self.out = completed.stdout
        self.err = completed.stderr
        self.status = completed.returncode


class RostrixTest(unittest.TestCase):
    """Each test runs in a fresh folder of its own."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rostrix-")
        os.chmod(self.dir, 0o777)  # unprivileged runs must reach their files
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data, mode=None):
        with open(self.path(name), "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(self.path(name), mode)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.lexists(self.path(name))

    def run_rostrix(self, *args, stdin=b"", prefix=(), timeout=20, **kw):
        command = program()
        if list(prefix) == UNPRIVILEGED:
            command = RUNNER + [self.reachable_program()]
        for attempt in range(3):
            completed = run_bounded(
                list(prefix) + command + list(args),
                input=stdin, stdout=subprocess.PIPE, cwd=self.dir,
                timeout=timeout, **kw)
            # A run Wine never started did nothing: it is run again.
            if not (WINDOWS and completed.returncode == 1 and
                    completed.stdout.startswith(WINE_DID_NOT_START)):
                break
            RUNS["wine_restarts"] += 1
        return Result(completed)

    def run_shell(self, command, timeout=20, **kw):
        """Runs `command` in bash, where "$@" starts the program, for
        redirections of its own; the shell and all it starts are bounded as
        one run. Hands back both standard output and standard error."""
        return run_bounded(["bash", "-c", command, "bash"] + program(),
                           input=b"", stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, cwd=self.dir,
                           timeout=timeout, **kw)

    def reachable_program(self):
        """A copy of the program that the unprivileged user can read. The
        build may lie in a folder only root may enter (a checkout in a
        `mktemp -d` folder); setpriv still starts a program there, but Wine
        or valgrind, running as that user, cannot open it (Wine then says
        c0000135)."""
        folder = tempfile.mkdtemp(prefix="rostrix-bin-")
        os.chmod(folder, 0o755)
        self.addCleanup(shutil.rmtree, folder, True)
        copy = os.path.join(folder, os.path.basename(ROSTRIX))
        shutil.copy(ROSTRIX, copy)
        os.chmod(copy, 0o755)
        return copy

    def assertReport(self, result, number):
        self.assertRegex(result.out, report(number))
        self.assertEqual(result.status, number)


@linux_only("a pseudo-terminal; under Wine a console emulation of its own "
            "would stand between it and the program")
class TerminalTest(RostrixTest):
    """Runs the program on a pseudo-terminal, as a user at a screen would."""

    def spawn(self, *args):
        command = program() + list(args)
        pid, fd = pty.fork()  # the child leads a session of its own
        if pid == 0:
            try:
                bounded_start()()
                raw_output(1)
                os.chdir(self.dir)
                os.execvp(command[0], command)
            finally:
                os._exit(127)
        self.addCleanup(self.reap, pid, fd)
        return pid, fd

    def reap(self, pid, fd):
        os.close(fd)
        try:
            if os.waitpid(pid, os.WNOHANG) == (0, 0):
                os.killpg(pid, signal.SIGKILL)  # its whole session
                os.waitpid(pid, 0)
        except ChildProcessError:
            pass  # the test has reaped it

    def wait(self, pid):
        """The exit status, once the program has ended."""
        _, status = os.waitpid(pid, 0)
        return os.waitstatus_to_exitcode(status)

    def read_until(self, fd, expected, timeout=10):
        return read_terminal(fd, expected, timeout)


# Wine runs a user's programs only in a Wine prefix that user owns: the
# unprivileged runs of rostrix.exe need one of their own.
UNPRIVILEGED_WINEPREFIX = os.environ.get("ROSTRIX_UNPRIVILEGED_WINEPREFIX")


def can_drop_privileges():
    return (os.geteuid() == 0 and shutil.which("setpriv") is not None and
            (not WINDOWS or bool(UNPRIVILEGED_WINEPREFIX)))


UNPRIVILEGED = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
if WINDOWS and UNPRIVILEGED_WINEPREFIX:
    UNPRIVILEGED += ["env", "HOME=" + UNPRIVILEGED_WINEPREFIX,
                     "WINEPREFIX=" + UNPRIVILEGED_WINEPREFIX]
