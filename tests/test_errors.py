"""Failed file and console operations end the run with the report."""

import errno
import os
import re
import resource
import shutil
import signal
import subprocess
import time
import unittest

from harness import (ASK_IN, ASK_OUT, USAGE, WINDOWS, RostrixTest,
                     counted, header, kill_bounded, linux_only, member, program,
                     report, run_bounded, start_bounded)

DATA = b"alice,Alice\nbob,Bob\n"


class RunTimeErrors(RostrixTest):

    def setUp(self):
        super().setUp()
        self.write("in.csv", DATA)

    def test_output_cannot_be_opened(self):
        os.mkdir(self.path("folder"))
        cases = [
            # output name, report number
            ("missing/out.zkt", 3),
            ("folder", 5),
            ("in.csv", 32),
            ("hard.csv", 32),
            ("soft.csv", 32),
            (os.path.join(self.dir, "in.csv"), 32),
        ]
        os.link(self.path("in.csv"), self.path("hard.csv"))
        os.symlink("in.csv", self.path("soft.csv"))
        for name, number in cases:
            with self.subTest(name=name):
                result = self.run_rostrix("-O", "in.csv", name)
                self.assertEqual(result.out[:2], b"\r\n")
                self.assertRegex(result.out[2:], report(number))
                self.assertEqual(result.status, number)
                self.assertEqual(self.read("in.csv"), DATA)

    # Wine's mount manager answers no question about its kind of device.
    @unittest.skipUnless(WINDOWS, "Windows only: a device of unknown kind")
    def test_output_of_a_kind_the_system_cannot_tell(self):
        result = self.run_rostrix("-O", "in.csv", r"\\.\MountPointManager")
        self.assertEqual(result.out[:2], b"\r\n")
        self.assertReport(result, 105)

    @linux_only("/dev/full")
    def test_disk_full(self):
        result = self.run_rostrix("-O", "in.csv", "/dev/full")
        self.assertEqual(result.out[:2], b"\r\n")
        self.assertReport(result, 112)

    # Wine gives a Unix process's closed descriptors stand-in handles (a
    # read on one fails with 1), where Windows gives the program none.
    @linux_only("standard streams closed by the shell")
    def test_standard_output_closed(self):
        result = self.run_shell('"$@" in.csv out.zkt >&-')
        self.assertEqual(result.returncode, 105)
        self.assertFalse(self.exists("out.zkt"))

    @linux_only("standard streams closed by the shell")
    def test_standard_input_closed_while_a_name_is_read(self):
        result = self.run_shell('"$@" in.csv <&-')
        self.assertEqual(result.stdout[:len(ASK_OUT)], ASK_OUT)
        self.assertRegex(result.stdout[len(ASK_OUT):], report(6))
        self.assertEqual(result.returncode, 6)

    def test_reader_of_standard_output_gone(self):
        self.write("big.csv", b"member,Some description,d,y,y\n" * 100)
        reader, writer = os.pipe()
        os.close(reader)
        status = run_bounded(program() + ["-O", "big.csv"],
                             input=b"\n", stdout=writer,
                             cwd=self.dir).returncode
        os.close(writer)
        # Windows's own pipes report a reader that has gone as 232; Wine
        # turns the Unix EPIPE into 233 (no process on the other end).
        self.assertEqual(status, 233 if WINDOWS else 232)


def then_report(console, number):
    """A pattern for a file that holds `console`, then the report."""
    return re.compile(re.escape(console) + report(number).pattern)


class StandardStreamsShareTheRule(RostrixTest):
    """A file the shell opened as a standard stream counts as an open of it:
    the input is never written, the output never a file the run reads or
    that the console text goes to. Standard output that writes a file of
    the run carries no byte: the messages and the report go to standard
    error, or nowhere when that writes such a file too."""

    def setUp(self):
        super().setUp()
        self.write("in.csv", DATA)

    def check(self, command, files, out=b"", err=b""):
        """Runs `command` (in bash, "$@" the program): exit status 32, each
        file in `files` holds its bytes or matches its pattern, and the
        test's own pipes got `out` and `err` (bytes, or a pattern)."""
        result = self.run_shell(command)
        self.assertEqual(result.returncode, 32)
        for got, expected in [(result.stdout, out), (result.stderr, err)]:
            if isinstance(expected, bytes):
                self.assertEqual(got, expected)
            else:
                self.assertRegex(got, expected)
        for name, expected in files.items():
            if isinstance(expected, bytes):
                self.assertEqual(self.read(name), expected, name)
            else:
                self.assertRegex(self.read(name), expected, name)

    def test_output_is_a_standard_stream(self):
        spellings = ["out.zkt", "./out.zkt", self.path("out.zkt"), "link.zkt",
                     "hard.zkt"]
        if not WINDOWS:
            spellings += ["/dev/stdout", "/proc/self/fd/1"]
        for name in spellings:
            with self.subTest(name=name):
                self.write("out.zkt", b"old\r\n")
                for link in ["link.zkt", "hard.zkt"]:
                    if self.exists(link):
                        os.remove(self.path(link))
                os.symlink("out.zkt", self.path("link.zkt"))
                os.link(self.path("out.zkt"), self.path("hard.zkt"))
                self.check('"$@" -O in.csv %s > out.zkt' % name,
                           {"in.csv": DATA, "out.zkt": b""},
                           err=then_report(b"\r\n", 32))
        asked = b"ERROR -- File Exists:  log\r\nOverwrite file? (Y/N) "
        cases = [
            # command, what reached the pipes of standard output and error,
            # what log holds after it (it held "earlier"): appended to, a
            # file keeps what it held; opened by 2>, it is emptied
            ('"$@" -O in.csv log >> log', b"", then_report(b"\r\n", 32),
             b"earlier\n"),
            ("echo y | \"$@\" in.csv log >> log", b"",
             then_report(asked + b"\r\n", 32), b"earlier\n"),
            # both standard streams write the file: no text at all
            ('"$@" -O in.csv log >> log 2>&1', b"", b"", b"earlier\n"),
            ('"$@" -O in.csv log 2> log', then_report(b"\r\n", 32), b"", b""),
            ('"$@" -O in.csv log 2>> log', then_report(b"\r\n", 32), b"",
             b"earlier\n"),
        ]
        for command, out, err, log in cases:
            with self.subTest(command=command):
                self.write("log", b"earlier\n")
                self.check(command, {"in.csv": DATA, "log": log}, out, err)

    def test_input_is_written_by_a_standard_stream(self):
        os.link(self.path("in.csv"), self.path("hard.csv"))
        os.symlink("in.csv", self.path("soft.csv"))
        for name in ["in.csv", "hard.csv", "soft.csv"]:
            with self.subTest(name=name):
                # The list to standard output, which appends to the input:
                # the prompt, typed after the input's name is known, and
                # the report go to standard error.
                self.check("printf '\\n' | \"$@\" -O %s >> in.csv" % name,
                           {"in.csv": DATA}, err=then_report(ASK_OUT, 32))
                self.check("printf '\\n' | \"$@\" -O %s 1<> in.csv" % name,
                           {"in.csv": DATA}, err=then_report(ASK_OUT, 32))
                self.check('"$@" -O %s out.zkt 2>> in.csv' % name,
                           {"in.csv": DATA}, out=then_report(b"", 32))
                self.assertFalse(self.exists("out.zkt"))

    def test_input_is_standard_input(self):
        typed = b"\nself.csv\n"
        self.write("self.csv", typed + DATA)
        dialogue = USAGE + ASK_IN + ASK_OUT
        # The output named after the list that standard input reads.
        self.check('"$@" -O < self.csv', {"self.csv": typed + DATA},
                   then_report(dialogue + b"\r\n", 32))
        # Both names empty: the list from standard input to standard
        # output, and both the same file.
        self.write("both.csv", b"\n\n" + DATA)
        self.check('"$@" -O < both.csv >> both.csv',
                   {"both.csv": b"\n\n" + DATA},
                   err=then_report(dialogue, 32))

    def test_standard_input_that_is_not_the_input_is_no_conflict(self):
        self.write("out.zkt", b"old\r\n")
        result = self.run_shell('"$@" -O in.csv out.zkt < out.zkt')
        self.assertEqual((result.stdout, result.returncode),
                         (b"\r\n" + counted(2), 0))
        self.assertEqual(self.read("out.zkt"), header(b"out.zkt") +
                         member(b"A", b"alice", b"Alice") +
                         member(b"A", b"bob", b"Bob"))


@linux_only("a file-size limit set on the running program")
class FileSizeLimit(RostrixTest):

    def run_limited(self, limit, data):
        """Runs the program on a FIFO as its list and sets the file-size
        limit once the program has opened it: a runner such as valgrind
        writes files of its own while it starts (one holds the program's
        path), which the limit must not meet."""
        os.mkfifo(self.path("in.fifo"))
        process = start_bounded(program() + ["-O", "in.fifo", "out.zkt"],
                                stdout=subprocess.PIPE, cwd=self.dir)
        self.addCleanup(kill_bounded, process)
        deadline = time.monotonic() + 60
        while True:  # until the program has opened its end
            try:
                fifo = os.open(self.path("in.fifo"),
                               os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno != errno.ENXIO or time.monotonic() > deadline:
                    raise
                time.sleep(0.01)
        try:
            resource.prlimit(process.pid, resource.RLIMIT_FSIZE,
                             (limit, limit))
            os.set_blocking(fifo, True)
            os.write(fifo, data)
        finally:
            os.close(fifo)
        out, _ = process.communicate(timeout=60)
        os.remove(self.path("in.fifo"))
        return out, process.returncode

    def test_limit_reached_in_a_block(self):
        lines = [(b"member%03d@example.org" % i, b"Member %02d" % i)
                 for i in range(8)]
        data = b"".join(m + b"," + d + b"\n" for m, d in lines)
        full = header(b"out.zkt") + b"".join(member(b"A", m, d)
                                             for m, d in lines)
        # Inside the first block, on a block boundary, inside a later block.
        for limit in [50, 256, 300]:
            with self.subTest(limit=limit):
                out, status = self.run_limited(limit, data)
                self.assertEqual(out[:2], b"\r\n")
                self.assertRegex(out[2:], report(223))
                self.assertEqual(status, 223)
                self.assertEqual(self.read("out.zkt"),
                                 full[:limit // 128 * 128])


# About 110 KB of list: many 128-byte blocks, more than either limit below.
MEMBERS = [b"member%04d@example.org,Member number %04d\n" % (i, i)
           for i in range(1000)]


def converted(name):
    return header(name) + b"".join(
        member(b"A", *line[:-1].split(b",")) for line in MEMBERS)


def ignore_file_size_signal():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


class FullDisk(RostrixTest):
    """A block the disk takes only in part is taken back: the list file
    keeps exactly the complete 128-byte blocks before the failed one."""

    def setUp(self):
        super().setUp()
        self.write("in.csv", b"".join(MEMBERS))

    def assertBlocks(self, name, size):
        full = converted(name.encode())
        kept = size // 128 * 128
        self.assertGreater(len(full), size)
        self.assertEqual(self.read(name), full[:kept])

    def test_small_file_system(self):
        # A tmpfs of one 4 KiB page: the disk is full after 32 blocks.
        os.mkdir(self.path("small"))
        mounted = subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=4k", "rostrix-test",
             self.path("small")], stderr=subprocess.PIPE, text=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a tmpfs here: " +
                          mounted.stderr.strip())
        self.addCleanup(subprocess.run,
                        ["umount", "--lazy", self.path("small")])
        result = self.run_rostrix("-O", "in.csv", "small/out.zkt")
        self.assertEqual(result.out[:2], b"\r\n")
        self.assertReport(result, 112)
        self.assertBlocks("small/out.zkt", 4096)

    @unittest.skipUnless(shutil.which("prlimit"), "needs prlimit")
    def test_block_cut_short_by_the_file_size_limit(self):
        # A file size limit stops a write in the middle of a block, which
        # no disk that counts in pages of 4 KiB does. Wine turns the Unix
        # EFBIG into 31 (a device not functioning), Linux into 223.
        limit = 100003
        if WINDOWS:
            # The run must not start Wine's server, which would then save
            # its registry under the limit: one that lasts the run is
            # started first (nothing happens where one is running).
            subprocess.run(["wineserver", "-p5"], stderr=subprocess.DEVNULL)
        result = self.run_rostrix(
            "-O", "in.csv", "out.zkt", prefix=["prlimit", "--fsize=%d" % limit],
            restore_signals=False, preexec_fn=ignore_file_size_signal)
        self.assertEqual(result.out[:2], b"\r\n")
        self.assertReport(result, 31 if WINDOWS else 223)
        self.assertBlocks("out.zkt", limit)


if __name__ == "__main__":
    unittest.main()
