"""Failures at the system-call boundary: every one ends the run with the
report, the input file keeps every byte, and the output file holds exactly
the complete 128-byte blocks handed to the system before the failure.

Faults come from tests/fault_inject.cc, preloaded into the program."""

import os
import select
import shutil
import subprocess
import time
import unittest

from harness import (ASK_IN, ASK_OUT, QUESTION, ROSTRIX, RUNNER, USAGE,
                     RostrixTest, counted, header, kill_bounded, member,
                     program, raw_output, read_terminal, report,
                     start_bounded)

LIBRARY = os.path.abspath(os.environ.get("FAULT_INJECT_LIB") or os.path.join(
    os.path.dirname(ROSTRIX), "libfault_inject.so"))

# Eight lines whose member lines are 100 bytes each: with the 51-byte
# header the output is 851 bytes, six full blocks and 83 bytes at close.
LINES = [(b"member%03d@example.org" % i, b"Member %02d" % i) for i in range(8)]
DATA = b"".join(m + b"," + d + b"\n" for m, d in LINES)
MEMBERS = [member(b"A", m, d) for m, d in LINES]
FULL = header(b"out.zkt") + b"".join(MEMBERS)
OLD = b"old contents\r\n"
# Two member lines (110 and 95 bytes) that end exactly where the second
# 128-byte block ends, after the 51-byte header.
EXACT_TWO_BLOCKS = b"a" * 40 + b"\n" + b"b" * 25 + b"\n"
EXACT_TWO_BLOCKS_OUT = (header(b"out.zkt") + member(b"A", b"a" * 40) +
                        member(b"A", b"b" * 25))
assert len(EXACT_TWO_BLOCKS_OUT) == 256
EXISTS = b"ERROR -- File Exists:  out.zkt\r\n"


def blocks(data, limit=None):
    """The complete 128-byte blocks of `data` (of its first `limit` bytes)."""
    size = len(data) if limit is None else min(limit, len(data))
    return data[:size // 128 * 128]


def sanitized():
    if not os.path.exists(ROSTRIX):
        return False
    with open(ROSTRIX, "rb") as f:
        return b"__asan_init" in f.read()


def size_of(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


@unittest.skipUnless(os.path.exists(LIBRARY), "fault_inject is not built")
class FaultTest(RostrixTest):
    """Runs the program with faults; checks the input after every run."""

    def setUp(self):
        super().setUp()
        self.write("in.csv", DATA)

    def fault_env(self, rules):
        log = self.path("fired")
        if os.path.exists(log):
            os.remove(log)
        # The library may come before a sanitizer's runtime.
        asan = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        return dict(os.environ, LD_PRELOAD=LIBRARY, FAULT_INJECT=rules,
                    FAULT_INJECT_LOG=log, ASAN_OPTIONS=asan)

    def check_run(self, rules, fired):
        self.assertEqual(self.read("in.csv"), DATA)
        self.assertEqual(os.path.exists(self.path("fired")), fired,
                         "fault %s: fired" % rules)

    def run_faulty(self, rules, *args, stdin=b"", fired=True):
        result = self.run_rostrix(*args, stdin=stdin,
                                  env=self.fault_env(rules))
        self.check_run(rules, fired)
        return result

    def assertReportAfter(self, result, console, number):
        """Exactly `console`, then the report; exit status `number`."""
        self.assertEqual(result.out[:len(console)], console)
        self.assertRegex(result.out[len(console):], report(number))
        self.assertEqual(len(result.out), len(console) + 31)
        self.assertEqual(result.status, number)

    def assertOutput(self, expected):
        """The output file holds `expected`, or is absent for None."""
        if expected is None:
            self.assertFalse(self.exists("out.zkt"))
        else:
            self.assertEqual(self.read("out.zkt"), expected)


class OutputWrites(FaultTest):

    def test_disk_full_after_n_bytes(self):
        # N bytes reach the disk, then it is full: the write that crosses N
        # stops short there and the next one fails. N falls in the header
        # (0..50), in member lines on both sides of 128-byte boundaries, and
        # in the last partial block, which is written at close.
        for n in [0, 1, 50, 51, 127, 128, 129, 255, 256, 257, 767]:
            with self.subTest(n=n):
                result = self.run_faulty(
                    "op=write,path=out.zkt,bytes=%d,errno=ENOSPC" % n,
                    "-O", "in.csv", "out.zkt")
                self.assertReportAfter(result, b"\r\n", 112)
                self.assertOutput(blocks(FULL, n))
        for n in [768, 769, 800, len(FULL) - 1]:
            with self.subTest(n=n):
                result = self.run_faulty(
                    "op=write,path=out.zkt,bytes=%d,errno=ENOSPC" % n,
                    "-O", "in.csv", "out.zkt")
                self.assertReportAfter(result, b"\r\n" + counted(8), 112)
                self.assertOutput(blocks(FULL))
        result = self.run_faulty(
            "op=write,path=out.zkt,bytes=%d,errno=ENOSPC" % len(FULL),
            "-O", "in.csv", "out.zkt", fired=False)
        self.assertEqual((result.out, result.status),
                         (b"\r\n" + counted(8), 0))
        self.assertOutput(FULL)

    def test_error_codes_of_a_failed_block(self):
        cases = [("EIO", 29), ("ENOSPC", 112), ("EDQUOT", 112),
                 ("EFBIG", 223), ("EROFS", 19), ("EBADF", 6)]
        for error, number in cases:
            with self.subTest(error=error):
                result = self.run_faulty(
                    "op=write,path=out.zkt,call=3,errno=" + error,
                    "-O", "in.csv", "out.zkt")
                self.assertReportAfter(result, b"\r\n", number)
                self.assertOutput(FULL[:256])

    def test_output_to_standard_output_fails(self):
        # The list goes to standard output (a pipe here). Its second block
        # completes in the second member line (bytes 165 to 264): that
        # block is lost, the rest of the line waits in the buffer and goes
        # out before the report.
        result = self.run_faulty("op=write,fd=1,call=2,errno=EIO", "-O",
                                 "in.csv", stdin=b"\n")
        whole = ASK_OUT + b"\r\n" + header(b"") + b"".join(MEMBERS)
        self.assertReportAfter(result, whole[:128] + whole[256:265], 29)


class InputReads(FaultTest):

    # The reader asks for 64 KiB at a time: in this list, longer than that,
    # the second read comes in the middle of the line after the first DONE
    # (no line ends at byte 65536) and the third at the end test.
    BIG_LINES = [b"user%05d@example.org,User number %05d,d,y,n\n" % (i, i)
                 for i in range(1700)]
    BIG = b"".join(BIG_LINES)
    BIG_OUT = [member(b"D", b"user%05d@example.org" % i,
                      b"User number %05d" % i, b"D-") for i in range(1700)]
    DONE = len(b"".join(BIG_LINES)[:65536].split(b"\n")) - 1  # 1424

    def fail_read(self, data, call, *args, stdin=b""):
        self.write("in.csv", data)
        result = self.run_rostrix(
            *args, stdin=stdin,
            env=self.fault_env("op=read,path=in.csv,call=%d,errno=EIO" % call))
        self.assertEqual(self.read("in.csv"), data)
        self.assertTrue(os.path.exists(self.path("fired")))
        return result

    def test_read_fails(self):
        head = header(b"out.zkt")
        cases = [
            # input, failing read, console before the report, what the
            # output file holds (None: never created)
            (DATA, 1, b"", None),  # the first bytes, read before the output
            (DATA, 2, b"\r\n", blocks(FULL)),  # at the end test
            (self.BIG, 2, b"\r\n",
             blocks(head + b"".join(self.BIG_OUT[:self.DONE]))),
            (self.BIG, 3, b"\r\n", blocks(head + b"".join(self.BIG_OUT))),
            # the CR LF of the second member line completes the second
            # block: it goes to the disk then, not with the next line
            (EXACT_TWO_BLOCKS, 2, b"\r\n", EXACT_TWO_BLOCKS_OUT),
        ]
        for data, call, console, output in cases:
            with self.subTest(size=len(data), call=call):
                result = self.fail_read(data, call, "-O", "in.csv", "out.zkt")
                self.assertReportAfter(result, console, 30)
                self.assertOutput(output)

    def test_a_broken_pipe_is_the_end_of_the_data(self):
        # A read that finds the writing end of a pipe closed (109) ends the
        # data like the end of a file: no report, the lines read so far
        # converted.
        for args, stdin, rules, console in [
                (["-O", "in.csv", "out.zkt"], b"",
                 "op=read,path=in.csv,call=2,errno=EPIPE", b""),
                (["-O"], b"\nout.zkt\n" + DATA,
                 "op=read,fd=0,call=2,errno=EPIPE", USAGE + ASK_IN + ASK_OUT),
        ]:
            with self.subTest(rules=rules):
                result = self.run_faulty(rules, *args, stdin=stdin)
                self.assertEqual((result.out, result.status),
                                 (console + b"\r\n" + counted(8), 0))
                self.assertOutput(FULL)

    def test_no_member_line_for_the_line_being_read(self):
        # With the list on standard output, all that was buffered shows
        # before the report: every line before the failing one, and no
        # part of a member line for it.
        result = self.fail_read(self.BIG, 2, "-O", "in.csv", stdin=b"\n")
        self.assertReportAfter(
            result, ASK_OUT + b"\r\n" + header(b"") +
            b"".join(self.BIG_OUT[:self.DONE]), 30)


class OpensAndCloses(FaultTest):

    def test_failures(self):
        stopped = b"\r\n" + counted(8)
        cases = [
            # arguments, answer, output exists, fault,
            # console before the report (None: no report), number, output
            (["in.csv", "out.zkt"], b"", False,
             "op=open,path=in.csv,call=1,errno=EACCES",
             None, 2, None),  # the presence test: the input is absent
            (["in.csv", "out.zkt"], b"", False,
             "op=open,path=in.csv,call=2,errno=ENOENT",
             b"", 2, None),  # gone between the presence test and the open
            (["in.csv", "out.zkt"], b"", False,
             "op=open,path=in.csv,call=2,errno=EMFILE", b"", 4, None),
            (["-O", "in.csv", "out.zkt"], b"", False,
             "op=open,path=out.zkt,call=1,errno=EMFILE", b"\r\n", 4, None),
            (["-O", "in.csv", "out.zkt"], b"", True,
             "op=open,path=out.zkt,call=1,errno=EROFS", b"\r\n", 19, OLD),
            # The presence test of the output opens nothing: the first
            # open and close of out.zkt are the conversion's.
            (["in.csv", "out.zkt"], b"y\n", True,
             "op=open,path=out.zkt,call=1,errno=ENOSPC",
             EXISTS + QUESTION + b"\r\n", 112, OLD),
            (["in.csv", "out.zkt"], b"", False,
             "op=close,path=in.csv,call=1,errno=EIO", b"", 30, None),
            (["in.csv", "out.zkt"], b"", False,
             "op=close,path=in.csv,call=2,errno=EIO",
             stopped, 30, blocks(FULL)),
            (["in.csv", "out.zkt"], b"n\n", True,
             "op=close,path=in.csv,call=2,errno=EIO",
             EXISTS + QUESTION, 30, OLD),  # closing it after a refusal
            (["in.csv", "out.zkt"], b"y\n", True,
             "op=close,path=out.zkt,call=1,errno=EIO",
             EXISTS + QUESTION + stopped, 29, FULL),
            (["-O", "in.csv", "out.zkt"], b"", False,
             "op=close,path=out.zkt,call=1,errno=ENOSPC",
             stopped, 112, FULL),
            (["-O", "in.csv", "out.zkt"], b"", False,
             "op=close,path=out.zkt,call=1,errno=EIO",
             stopped, 29, FULL),  # a deferred write error
        ]
        for args, stdin, exists, rules, console, number, output in cases:
            with self.subTest(rules=rules, args=args):
                if exists:
                    self.write("out.zkt", OLD)
                elif self.exists("out.zkt"):
                    os.remove(self.path("out.zkt"))
                result = self.run_faulty(rules, *args, stdin=stdin)
                if console is None:
                    self.assertEqual(
                        result.out,
                        b"ERROR -- File not found:  in.csv\r\n")
                    self.assertEqual(result.status, number)
                else:
                    self.assertReportAfter(result, console, number)
                self.assertOutput(output)


class RetriedCalls(FaultTest):

    def test_interrupted_calls_and_short_transfers_change_nothing(self):
        cases = [
            "op=open,path=in.csv,call=2,errno=EINTR",
            "op=open,path=out.zkt,call=1,errno=EINTR",
            "op=read,path=in.csv,call=1,errno=EINTR",
            "op=read,path=in.csv,call=2,errno=EAGAIN",
            "op=write,path=out.zkt,call=1,errno=EINTR",
            "op=write,path=out.zkt,call=7,errno=EAGAIN",
            "op=close,path=in.csv,call=2,errno=EINTR",
            "op=read,fd=0,call=1,errno=EINTR",
            "op=write,fd=1,call=1,errno=EINTR",
            "op=read,path=in.csv,chunk=1",
            "op=read,fd=0,chunk=1",
            "op=write,path=out.zkt,chunk=7",
            "op=write,fd=1,chunk=3",
        ]
        for rules in cases:
            with self.subTest(rules=rules):
                result = self.run_faulty(rules, "-O", "in.csv",
                                         stdin=b"out.zkt\n")
                self.assertEqual(result.out, ASK_OUT + b"\r\n" + counted(8))
                self.assertEqual(result.status, 0)
                self.assertOutput(FULL)


class StandardInput(FaultTest):

    def test_read_of_a_name_or_the_answer_fails(self):
        dialogue = USAGE + ASK_IN + ASK_OUT
        cases = [
            # arguments, standard input, output exists, failing read,
            # console before the report, output file afterwards
            ([], b"in.csv\nout.zkt\n", False, 1, USAGE + ASK_IN, None),
            ([], b"in.csv\n", False, 2, dialogue, None),
            (["in.csv"], b"out.zkt\n", False, 1, ASK_OUT, None),
            (["in.csv", "out.zkt"], b"y\n", True, 1, EXISTS + QUESTION, OLD),
            ([], b"in.csv\nout.zkt\n", True, 2,
             dialogue + EXISTS + QUESTION, OLD),
            # the member list follows the names on standard input
            (["-O"], b"\nout.zkt\n" + DATA, False, 2, dialogue + b"\r\n",
             blocks(FULL)),
        ]
        for args, stdin, exists, call, console, output in cases:
            with self.subTest(args=args, stdin=stdin[:16], call=call):
                if exists:
                    self.write("out.zkt", OLD)
                elif self.exists("out.zkt"):
                    os.remove(self.path("out.zkt"))
                result = self.run_faulty(
                    "op=read,fd=0,call=%d,errno=EIO" % call, *args,
                    stdin=stdin)
                self.assertReportAfter(result, console, 30)
                self.assertOutput(output)


class ConsoleWrites(FaultTest):
    """Standard output on a terminal: one write call per write statement,
    so each can be made to fail in turn."""

    def run_on_terminal(self, rules, args, stdin):
        master, slave = os.openpty()
        raw_output(slave)
        # Standard input from a file: a run that fails early never meets
        # a writer still busy with its pipe.
        self.write("stdin", stdin)
        try:
            with open(self.path("stdin"), "rb") as given:
                process = start_bounded(
                    program() + args,
                    stdin=given, stdout=slave, cwd=self.dir,
                    env=self.fault_env(rules))
        finally:
            os.close(slave)
        self.addCleanup(kill_bounded, process)
        out = read_terminal(master, timeout=60)
        os.close(master)
        status = process.wait(timeout=60)
        return out, status

    def test_each_write_fails_in_turn(self):
        lines = [b"\r\n", header(b"")] + MEMBERS + [counted(8)]
        cases = [
            # arguments, standard input, the write statements, exit status
            # without a fault, the statement after which out.zkt (present
            # before the run) is emptied
            ([], b"in.csv\nout.zkt\ny\n",
             [USAGE[:36], USAGE[36:], ASK_IN, ASK_OUT, EXISTS, QUESTION,
              b"\r\n", counted(8)], 0, 7),
            (["in.csv", "out.zkt"], b"n\n", [EXISTS, QUESTION], 0, None),
            (["missing.csv", "out.zkt"], b"",
             [b"ERROR -- File not found:  missing.csv\r\n"], 2, None),
            (["in.csv", "n" * 70], b"",
             [b"ERROR -- File name too long:  " + b"n" * 63 + b"\r\n"], 206,
             None),
            # the list itself on the terminal: one write per line
            (["-O", "in.csv"], b"\n", [ASK_OUT] + lines, 0, None),
        ]
        for args, stdin, writes, status, emptied in cases:
            for k in range(1, len(writes) + 2):
                with self.subTest(args=args, write=k):
                    self.write("out.zkt", OLD)
                    rules = "op=write,fd=1,call=%d,errno=EIO" % k
                    out, got = self.run_on_terminal(rules, args, stdin)
                    before = b"".join(writes[:k - 1])
                    if k <= len(writes):
                        self.check_run(rules, True)
                        self.assertEqual(out[:len(before)], before)
                        self.assertRegex(out[len(before):], report(29))
                        self.assertEqual(len(out), len(before) + 31)
                        self.assertEqual(got, 29)
                    else:
                        self.check_run(rules, False)
                        self.assertEqual((out, got), (before, status))
                    if emptied is None or k <= emptied:
                        self.assertOutput(OLD)
                    elif k <= len(writes):
                        self.assertOutput(blocks(FULL))
                    else:
                        self.assertOutput(FULL)

    def test_last_write_of_the_check_is_reported(self):
        # In the check, what standard output gets is the product: its
        # findings and summaries, all in the last write here, must arrive.
        self.write("bad.csv", b"bob@example.org,Bob,z\n")
        for name in ["in.csv", "bad.csv"]:
            with self.subTest(name=name):
                result = self.run_faulty("op=write,fd=1,call=1,errno=ENOSPC",
                                         "--check", name)
                self.assertReport(result, 112)

    def test_last_flush_of_standard_output_is_not_reported(self):
        # Standard output on a pipe holds everything in its buffer until
        # the process ends; a failure of that last write changes nothing.
        result = self.run_faulty("op=write,fd=1,call=1,errno=EIO",
                                 "in.csv", "out.zkt")
        self.assertEqual((result.out, result.status), (b"", 0))
        self.assertOutput(FULL)


@unittest.skipUnless(shutil.which("prlimit"), "prlimit is not installed")
@unittest.skipIf(RUNNER, "a runner such as valgrind takes the memory limit "
                 "itself and aborts where the program would report")
@unittest.skipIf(sanitized(), "AddressSanitizer reserves terabytes of "
                 "address space, so no address-space limit can be set")
class OutOfMemory(RostrixTest):

    LIMIT = 112 << 20

    def test_a_line_larger_than_memory(self):
        # One line of NUL bytes (a sparse file: no disk space is taken). The
        # line's storage doubles as it grows, so under 112 MiB memory runs
        # out while a line of 200 MiB is read, and while the member line of
        # a line of 60 MiB is built beside it.
        for size in [200 << 20, 60 << 20]:
            with self.subTest(size=size):
                with open(self.path("in.csv"), "wb") as f:
                    f.truncate(size)
                result = self.run_rostrix(
                    "-O", "in.csv", "out.zkt", timeout=120,
                    prefix=["prlimit", "--as=%d" % self.LIMIT, "--core=0",
                            "--"])
                self.assertEqual(result.out[:2], b"\r\n")
                self.assertRegex(result.out[2:], report(203))
                self.assertEqual(result.status, 203)
                self.assertEqual(self.read("out.zkt"), b"")
                self.assertEqual(os.path.getsize(self.path("in.csv")), size)

    def test_every_limit_near_the_smallest_that_starts(self):
        # Just above the smallest address space the program can be loaded
        # in, memory runs out at its first allocations: each of them must
        # end in report 203, never in an abort. The smallest limit moves
        # with the address layout, so it is found first (in steps of 64 KiB,
        # 127: the loader could not start the program), then every KiB
        # around it is tried, then more sparsely up to whole runs.
        def run(kib):
            return self.run_rostrix(
                "-O", "in.csv", "out.zkt",
                prefix=["prlimit", "--as=%d" % (kib << 10), "--core=0", "--"])
        self.write("in.csv", DATA)
        low = 1024
        while run(low).status == 127 and low < 64 << 10:
            low += 64
        statuses = {}
        tried = list(range(low - 128, low + 128)) + list(
            range(low + 128, low + 2048, 16))
        for kib in tried:
            if statuses.get(0, 0) >= 4:
                break  # well into whole runs
            result = run(kib)
            statuses[result.status] = statuses.get(result.status, 0) + 1
            self.assertIn(result.status, (0, 127, 203), "limit %d KiB" % kib)
            if result.status == 203:
                self.assertRegex(result.out, report(203))
        # The limits tried reached from no start at all to a whole run,
        # through runs that ran out of memory.
        self.assertTrue(statuses.get(127) and statuses.get(0) and
                        statuses.get(203), statuses)


class LateLock(FaultTest):
    """The output is emptied by what is known once it is held."""

    def test_a_run_that_wrote_the_new_file_first_loses_it_whole(self):
        # The first run creates out.zkt and is held back before its lock;
        # meanwhile a second run creates, writes and closes the same file.
        # The first run's list replaces all of it: no byte of the second
        # run's longer list is left behind.
        self.write("long.csv", DATA * 4)
        delay = 10000 if RUNNER else 2000
        first = start_bounded(
            program() + ["-O", "in.csv", "out.zkt"], stdout=subprocess.PIPE,
            cwd=self.dir,
            env=self.fault_env("op=lock,path=out.zkt,delay=%d" % delay))
        self.addCleanup(kill_bounded, first)
        deadline = time.monotonic() + 30
        while not self.exists("fired") and time.monotonic() < deadline:
            time.sleep(0.01)
        second = self.run_rostrix("-O", "long.csv", "out.zkt")
        out, _ = first.communicate(timeout=60)
        # The second run held the file before the first one: the fault
        # made them meet as intended.
        self.assertEqual((second.out, second.status),
                         (b"\r\n" + counted(32), 0))
        self.assertEqual((out, first.returncode), (b"\r\n" + counted(8), 0))
        self.check_run("op=lock", True)
        self.assertEqual(self.read("out.zkt"), FULL)


class TwoRuns(RostrixTest):
    """A file one run reads or writes is held against every other run,
    named or behind a standard stream alike."""

    def test_second_run_meets_the_first_one_writing(self):
        first_lines = b"".join(b"first%03d,First run\n" % i for i in range(40))
        self.write("in.csv", DATA)
        first_members = b"".join(
            member(b"A", b"first%03d" % i, b"First run") for i in range(40))
        in_use = b"ERROR -- File in use:  out.zkt\r\n"
        cases = [
            # the first run's arguments and standard input, the file it
            # writes (its standard output when so.zkt), the second run's
            # arguments, its console before the report (None: no report,
            # the whole console and exit status 32)
            (["-O", "list.fifo", "out.zkt"], b"", "out.zkt",
             ["-O", "in.csv", "out.zkt"], b"\r\n"),
            (["-O", "list.fifo", "out.zkt"], b"", "out.zkt",
             ["-O", "out.zkt", "other.zkt"], b""),
            (["-O", "list.fifo"], b"\n", "so.zkt",
             ["-O", "in.csv", "so.zkt"], b"\r\n"),
            (["-O", "list.fifo"], b"\n", "so.zkt",
             ["-O", "so.zkt", "other.zkt"], b""),
            # the check reports a list in use and goes on with the next
            (["-O", "list.fifo", "out.zkt"], b"", "out.zkt",
             ["--check", "out.zkt", "in.csv"], None),
        ]
        for first_args, typed, written, second_args, console in cases:
            with self.subTest(first=first_args, second=second_args):
                for name in ["list.fifo", "out.zkt", "so.zkt"]:
                    if self.exists(name):
                        os.remove(self.path(name))
                os.mkfifo(self.path("list.fifo"))
                self.write("typed", typed)
                with open(self.path("typed"), "rb") as given, \
                        open(self.path("so.zkt"), "wb") as so:
                    first = start_bounded(
                        program() + first_args, stdin=given,
                        stdout=so if written == "so.zkt" else subprocess.PIPE,
                        cwd=self.dir)
                self.addCleanup(kill_bounded, first)
                # The first run waits for its list; once a block of its
                # output is on disk, it holds that file. The FIFO is held
                # open for reading too: the first run's presence test opens
                # and closes it, and a slow run (valgrind) must not leave the
                # test writing to a FIFO without a reader.
                fifo = os.open(self.path("list.fifo"), os.O_RDWR)
                try:
                    os.write(fifo, first_lines[:200])
                    deadline = time.monotonic() + 30
                    while (size_of(self.path(written)) < 128 and
                           time.monotonic() < deadline):
                        time.sleep(0.01)
                    second = self.run_rostrix(*second_args)
                    os.write(fifo, first_lines[200:])
                finally:
                    os.close(fifo)
                out, _ = first.communicate(timeout=60)
                if console is None:
                    self.assertEqual(
                        (second.out, second.status),
                        (in_use + b"in.csv: 8 lines, 8 members, 0 empty lines"
                         b" skipped, 0 findings\r\n", 32))
                else:
                    self.assertEqual(second.out[:len(console)], console)
                    self.assertRegex(second.out[len(console):], report(32))
                    self.assertEqual(second.status, 32)
                self.assertEqual(first.returncode, 0)
                if written == "so.zkt":
                    self.assertEqual(self.read("so.zkt"),
                                     ASK_OUT + b"\r\n" + header(b"") +
                                     first_members + counted(40))
                else:
                    self.assertEqual(out, b"\r\n" + counted(40))
                    self.assertEqual(self.read("out.zkt"),
                                     header(b"out.zkt") + first_members)
                self.assertEqual(self.read("in.csv"), DATA)
                self.assertFalse(self.exists("other.zkt"))

    def test_second_run_meets_the_first_one_reading_standard_input(self):
        # The first run reads its names and list from standard input and
        # writes a FIFO that the test does not read yet: once the FIFO is
        # full, the run waits in the middle of the list, holding it.
        lines = b"".join(b"member%05d@example.org,Member %05d\n" % (i, i)
                         for i in range(3000))
        self.write("list.csv", b"\nout.fifo\n" + lines)
        self.write("in.csv", DATA)
        os.mkfifo(self.path("out.fifo"))
        with open(self.path("list.csv"), "rb") as given:
            first = start_bounded(program() + ["-O"], stdin=given,
                                  stdout=subprocess.PIPE, cwd=self.dir)
        self.addCleanup(kill_bounded, first)
        reader = os.open(self.path("out.fifo"), os.O_RDONLY | os.O_NONBLOCK)
        try:
            ready = select.select([reader], [], [], 30)[0]
            self.assertTrue(ready, "the first run wrote nothing")
            second = self.run_rostrix("-O", "in.csv", "list.csv")
            converted = b""
            while True:
                select.select([reader], [], [], 30)
                try:
                    chunk = os.read(reader, 65536)
                except BlockingIOError:
                    continue
                if not chunk:
                    break
                converted += chunk
        finally:
            os.close(reader)
        out, _ = first.communicate(timeout=60)
        self.assertEqual(second.out[:2], b"\r\n")
        self.assertRegex(second.out[2:], report(32))
        self.assertEqual(second.status, 32)
        self.assertEqual(self.read("list.csv"), b"\nout.fifo\n" + lines)
        self.assertEqual((out, first.returncode),
                         (USAGE + ASK_IN + ASK_OUT + b"\r\n" + counted(3000),
                          0))
        self.assertEqual(converted.count(b"\r\n"), 3001)


    def test_the_check_holds_the_list_it_reads_from_standard_input(self):
        # Every finding is kept until the list ends, then written to a pipe
        # that the test does not read yet: the check waits there, its list
        # (standard input, a file) still open.
        lines = b"".join(b"m%05d@example.org,M,z\n" % i for i in range(3000))
        self.write("list.csv", lines)
        self.write("small.csv", DATA)
        with open(self.path("list.csv"), "rb") as given:
            first = start_bounded(program() + ["--check=all"], stdin=given,
                                  stdout=subprocess.PIPE, cwd=self.dir)
        self.addCleanup(kill_bounded, first)
        ready = select.select([first.stdout], [], [], 30)[0]
        self.assertTrue(ready, "the check wrote nothing")
        second = self.run_rostrix("-O", "small.csv", "list.csv")
        out, _ = first.communicate(timeout=60)
        self.assertEqual(second.out[:2], b"\r\n")
        self.assertRegex(second.out[2:], report(32))
        self.assertEqual(second.status, 32)
        self.assertEqual(self.read("list.csv"), lines)
        self.assertEqual(first.returncode, 1)
        self.assertEqual(out.count(b": mode: "), 3000)


if __name__ == "__main__":
    unittest.main()
