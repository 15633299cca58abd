"""Failed file and console operations end the run with the report."""

import os
import subprocess
import unittest

from harness import (ASK_OUT, ROSTRIX, WINDOWS, RostrixTest, linux_only,
                     program, report)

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


if __name__ == "__main__":
    unittest.main()
