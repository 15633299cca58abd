"""Member lists in, list membership files out, compared byte for byte."""

import os
import re
import shutil
import subprocess
import unittest

from harness import (ASK_IN, ASK_OUT, SOURCE, USAGE, RostrixTest, direct_program,
                     TerminalTest, counted, header, linux_only, member,
                     run_bounded)

HEAD = header(b"out.zkt")
ALICE = member(b"A", b"alice")


class ShippedExample(RostrixTest):

    def test_example_converts_to_the_shipped_file(self):
        # A copy, named in the test's folder: the path of the source tree
        # may be longer than a name may be.
        example = os.path.join(SOURCE, "examples")
        shutil.copy(os.path.join(example, "members.csv"), self.dir)
        result = self.run_rostrix("members.csv", "members.zkt")
        with open(os.path.join(example, "members.zkt"), "rb") as f:
            expected = f.read()
        self.assertEqual(result.out, b"\r\n" + counted(20))
        self.assertEqual(result.status, 0)
        self.assertEqual(self.read("members.zkt"), expected)


class Conversion(RostrixTest):

    def convert(self, data):
        self.write("in.csv", data)
        result = self.run_rostrix("-O", "in.csv", "out.zkt")
        self.assertEqual(result.status, 0, result.out)
        return result, self.read("out.zkt")

    def test_line_table(self):
        long_member = b"m" * 300
        cases = [
            # input bytes, member lines expected after the header
            (b"", b""),
            (b"\x1aalice\n", b""),
            (b"alice", ALICE),
            (b"alice\r\n", ALICE),
            (b"alice\nbob\r\ncarol", ALICE + member(b"A", b"bob") +
             member(b"A", b"carol")),
            (b"al\rice\n", ALICE),  # a lone CR is dropped
            (b"alice\n\r", ALICE),  # LF CR at the end: a last, empty line
            (b"alice\n\n\r\n,,,\nbob\n", ALICE + member(b"A", b"bob")),
            (b"alice\nbo\x1ab\ncarol\n", ALICE + member(b"A", b"bo")),
            (b"\xef\xbb\xbfalice\n", ALICE),  # byte-order mark skipped
            (b"alice\n\xef\xbb\xbfbob\n",
             ALICE + member(b"A", b"\xef\xbb\xbfbob")),
            (b"\xef\xbbalice\n", member(b"A", b"\xef\xbbalice")),
            (b"member1,Member One,d,y,n\n",
             member(b"D", b"member1", b"Member One", b"D-")),
            (b"list-admin,List administrator,N,y\n",
             member(b"N", b"list-admin", b"List administrator", b"D-")),
            (b"m,Member One,D,Y,Y\n",
             member(b"A", b"m,Member One,D,Y,Y")),
            (b"a\tb,c\td,x\n", member(b"X", b"a\tb", b"c\td")),
            (b"we\x00ird,\xe9t\xe9,\xe4\n", member(b"A", b"we\x00ird",
                                                  b"\xe9t\xe9")),
            (long_member + b",Desc\n", member(b"A", long_member, b"Desc")),
            (b"ab,\"x,y\",v\n", member(b"A", b"ab", b"\"x", b"--")),
        ]
        for data, lines in cases:
            with self.subTest(data=data[:40]):
                result, out = self.convert(data)
                self.assertEqual(out, HEAD + lines)
                self.assertEqual(result.out,
                                 b"\r\n" + counted(lines.count(b"\r\n")))

    def test_window_of_255_characters(self):
        for size, mode, flags in [(254, b"D", b"DN"), (255, b"A", b"--")]:
            with self.subTest(size=size):
                desc = b"d" * size
                _, out = self.convert(b"ab," + desc + b",D,Y,Y\n")
                self.assertEqual(out, HEAD + member(mode, b"ab", desc, flags))
        _, out = self.convert(b"ab,cd,x," + b"y" * 300 + b"\n")
        self.assertEqual(out, HEAD + member(b"X", b"ab", b"cd", b"D-"))

    def test_many_records_cross_many_blocks(self):
        data = b"".join(b"user%d@example.org,User %d,d,y,y\n" % (i, i)
                        for i in range(5000))
        result, out = self.convert(data)
        self.assertEqual(result.out, b"\r\n" + counted(5000))
        expected = HEAD + b"".join(
            member(b"D", b"user%d@example.org" % i, b"User %d" % i, b"DN")
            for i in range(5000))
        self.assertEqual(out, expected)

    def test_a_line_of_several_megabytes(self):
        big = b"x" * (3 << 20)
        _, out = self.convert(b"ab," + big[:100] + b"\n" + big + b"\n")
        self.assertEqual(out, HEAD + member(b"A", b"ab", b"x" * 100) +
                         member(b"A", big))


class StandardStreams(RostrixTest):
    """Empty names: the dialogue and the list share the standard streams."""

    def test_member_list_follows_the_dialogue_on_standard_input(self):
        result = self.run_rostrix(stdin=b"\nout.zkt\nalice\r\nbob\n")
        self.assertEqual(result.out,
                         USAGE + ASK_IN + ASK_OUT + b"\r\n" + counted(2))
        self.assertEqual(self.read("out.zkt"),
                         HEAD + ALICE + member(b"A", b"bob"))

    def test_byte_order_mark_where_the_list_follows_the_dialogue(self):
        # The list begins after the names typed on the same standard input
        # (and after the answer line): a mark there is skipped as at the
        # start of a file, while one inside the list stays data.
        self.write("out.zkt", b"old\r\n")
        mark = b"\xef\xbb\xbf"
        cases = [
            # arguments, standard input, console
            ([], b"\nout.zkt\ny\n",
             USAGE + ASK_IN + ASK_OUT + b"ERROR -- File Exists:  out.zkt\r\n"
             b"Overwrite file? (Y/N) "),
            (["-O"], b"\nout.zkt\n", USAGE + ASK_IN + ASK_OUT),
        ]
        for args, typed, console in cases:
            with self.subTest(args=args):
                result = self.run_rostrix(
                    *args, stdin=typed + mark + b"alice\n" + mark + b"bob\n")
                self.assertEqual((result.out, result.status),
                                 (console + b"\r\n" + counted(2), 0))
                self.assertEqual(self.read("out.zkt"),
                                 HEAD + member(b"A", b"alice") +
                                 member(b"A", mark + b"bob"))

    def test_list_to_standard_output_in_write_order(self):
        self.write("in.csv", b"alice\n")
        result = self.run_rostrix("-O", "in.csv", stdin=b"\n")
        self.assertEqual(result.out, ASK_OUT + b"\r\n" + header(b"") + ALICE +
                         counted(1))
        self.assertEqual(result.status, 0)

    def test_standard_input_to_standard_output(self):
        result = self.run_rostrix("-O", stdin=b"\n\nalice\n")
        self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT + b"\r\n" +
                         header(b"") + ALICE + counted(1))


@linux_only("strace")
@unittest.skipUnless(shutil.which("strace"), "strace is not installed")
class WriteCalls(RostrixTest):
    """The output file gets 128-byte write calls and one shorter at close."""

    def output_writes(self, data):
        self.write("in.csv", data)
        traced = run_bounded(
            ["strace", "-qq", "-e", "trace=openat,write,close",
             "-o", self.path("trace"), *direct_program(), "in.csv",
             "out.zkt"], cwd=self.dir, stdout=subprocess.DEVNULL, timeout=60)
        self.assertEqual(traced.returncode, 0)
        with open(self.path("trace"), encoding="latin-1") as f:
            trace = f.read()
        fd = re.search(r'openat\(.*"out\.zkt".*\) = (\d+)', trace).group(1)
        return [int(n) for n in re.findall(
            r"^write\(%s, .*\)\s+= (\d+)$" % fd, trace, re.M)]

    def test_blocks_of_128_bytes(self):
        data = b"".join(b"user%d,User %d,d,y\n" % (i, i) for i in range(200))
        writes = self.output_writes(data)
        size = len(self.read("out.zkt"))
        self.assertEqual(sum(writes), size)
        self.assertEqual(writes[:-1], [128] * (size // 128))
        self.assertEqual(writes[-1], size % 128)

    def test_a_line_end_forces_no_write(self):
        # A 51-byte header and an 80-byte member line: the first 128 bytes go
        # out while the member line is written, the last 3 at close.
        writes = self.output_writes(b"abcdefgh,ij\n")
        self.assertEqual(len(self.read("out.zkt")), 131)
        self.assertEqual(writes, [128, 3])


class Terminal(TerminalTest):

    def test_prompt_is_shown_before_the_name_is_typed(self):
        self.write("in.csv", b"alice\n")
        pid, fd = self.spawn("in.csv")
        self.assertEqual(self.read_until(fd, ASK_OUT), ASK_OUT)
        os.write(fd, b"out.zkt\n")
        self.assertIn(counted(1), self.read_until(fd, counted(1)))
        self.assertEqual(self.wait(pid), 0)
        self.assertEqual(self.read("out.zkt"), HEAD + ALICE)


if __name__ == "__main__":
    unittest.main()
