"""Failed file and console operations end the run with the report."""

import os
import shutil
import signal
import subprocess
import unittest

from harness import (ASK_OUT, ROSTRIX, WINDOWS, RostrixTest, header,
                     linux_only, member, program, report)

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

    def shell(self, command):
        """Runs `command` with $1 the program, for redirections of its own."""
        return subprocess.run(
            ["bash", "-c", command, "bash", os.path.abspath(ROSTRIX)],
            stdout=subprocess.PIPE, cwd=self.dir, timeout=20)

    # Wine gives a Unix process's closed descriptors stand-in handles (a
    # read on one fails with 1), where Windows gives the program none.
    @linux_only("standard streams closed by the shell")
    def test_standard_output_closed(self):
        result = self.shell('"$1" in.csv out.zkt >&-')
        self.assertEqual(result.returncode, 105)
        self.assertFalse(self.exists("out.zkt"))

    @linux_only("standard streams closed by the shell")
    def test_standard_input_closed_while_a_name_is_read(self):
        result = self.shell('"$1" in.csv <&-')
        self.assertEqual(result.stdout[:len(ASK_OUT)], ASK_OUT)
        self.assertRegex(result.stdout[len(ASK_OUT):], report(6))
        self.assertEqual(result.returncode, 6)

    def test_reader_of_standard_output_gone(self):
        self.write("big.csv", b"member,Some description,d,y,y\n" * 100)
        reader, writer = os.pipe()
        os.close(reader)
        status = subprocess.run(program() + ["-O", "big.csv"],
                                input=b"\n", stdout=writer, cwd=self.dir,
                                timeout=20).returncode
        os.close(writer)
        # Windows's own pipes report a reader that has gone as 232; Wine
        # turns the Unix EPIPE into 233 (no process on the other end).
        self.assertEqual(status, 233 if WINDOWS else 232)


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
