"""rostrix --check: what the conversion would do to each line of a list,
told before it is done, from the built program."""

import os
import random
import re
import subprocess
import unittest

from harness import (CONSTANT, RUNNER, SOURCE, RostrixTest, counted,
                     kill_bounded, linux_only, program, run_bounded,
                     start_bounded)
from test_faults import sanitized

EXAMPLES = os.path.join(SOURCE, "examples")
NOT_FOUND = b"ERROR -- File not found:  "


def summary(name, lines, members, empty, findings):
    return (b"%s: %d lines, %d members, %d empty lines skipped, %d findings"
            b"\r\n" % (name, lines, members, empty, findings))


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(rostrix VERSION (\S+)", f.read()).group(1)


class Lists(RostrixTest):
    """Which lists are read, what is printed for each, and the status."""

    def test_lists_in_order_a_missing_one_and_the_statuses(self):
        self.write("clean.csv", b"ann@example.org,Ann,d,y,n\r\n")
        self.write("bad.csv", b"bob@example.org,Bob,z\n")
        os.mkdir(self.path("folder"))
        clean = summary(b"clean.csv", 1, 1, 0, 0)
        bad = (b"bad.csv:1: mode: the mode field begins with 'z', not one "
               b"of a, d, n, v, x: the mode is A\r\n" +
               summary(b"bad.csv", 1, 1, 0, 1))
        cases = [
            # arguments after --check, standard output, exit status
            (["clean.csv"], clean, 0),
            (["bad.csv"], bad, 1),
            (["clean.csv", "bad.csv", "clean.csv"], clean + bad + clean, 1),
            (["missing.csv"], NOT_FOUND + b"missing.csv\r\n", 2),
            (["bad.csv", "missing.csv", "clean.csv"],
             bad + NOT_FOUND + b"missing.csv\r\n" + clean, 2),
            (["folder", "clean.csv"], NOT_FOUND + b"folder\r\n" + clean, 2),
        ]
        for args, out, status in cases:
            with self.subTest(args=args):
                result = self.run_rostrix("--check", *args)
                self.assertEqual((result.out, result.status), (out, status))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["bad.csv", "clean.csv", "folder"])

    @linux_only("/dev/full")
    def test_a_failed_write_ends_with_the_report(self):
        self.write("bad.csv", b"bob@example.org,Bob,z\n" * 20)
        with open("/dev/full", "wb") as full:
            status = run_bounded(program() + ["--check", "bad.csv"],
                                 cwd=self.dir, stdout=full).returncode
        self.assertEqual(status, 112)

    def test_a_source_that_does_not_end_is_read_to_its_ctrl_z_only(self):
        # Standard input on a pipe whose writer stays: the run ends at the
        # 0x1A, as the conversion does, without waiting for more.
        process = start_bounded(program() + ["--check"], cwd=self.dir,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(kill_bounded, process)
        try:
            process.stdin.write(b"ann@example.org\nbob\x1arest\n")
            process.stdin.flush()
            status = process.wait(timeout=20)  # its few lines fit the pipe
            out = process.stdout.read()
        finally:
            process.stdin.close()
        self.assertEqual(
            (out, status),
            (b"(standard input):2: end-of-data: a Ctrl-Z byte ends the data "
             b"here: the bytes after it are never read\r\n" +
             summary(b"(standard input)", 2, 2, 0, 1), 1))

    @linux_only("redirections of the shell")
    def test_standard_input_written_by_standard_output(self):
        # The findings would be read back as members, without end: the
        # list is in use by this run's own standard output, so it is not
        # read, and nothing is written to it.
        data = b"bob@example.org,Bob,z\n" * 300
        in_use = b"ERROR -- File in use:  (standard input)\r\n"
        cases = [
            # command, standard error, exit status
            ('"$@" --check < in.csv >> in.csv', in_use, 32),
            ('"$@" --check < in.csv 1<> in.csv', in_use, 32),
            ('"$@" --check < in.csv >> in.csv 2>&1', b"", 32),
        ]
        for command, err, status in cases:
            with self.subTest(command=command):
                self.write("in.csv", data)
                result = self.run_shell(command)
                self.assertEqual((result.stdout, result.stderr,
                                  result.returncode), (b"", err, status))
                self.assertEqual(self.read("in.csv"), data)

    @linux_only("redirections of the shell")
    def test_a_named_list_written_by_standard_output(self):
        # The findings go to standard error instead; the list written by
        # standard output is in use, the others are checked.
        data = b"bob@example.org,Bob,z\n"
        self.write("in.csv", data)
        self.write("other.csv", b"ann@example.org\n")
        result = self.run_shell('"$@" --check in.csv other.csv >> in.csv')
        self.assertEqual((result.stdout, result.stderr, result.returncode),
                         (b"", b"ERROR -- File in use:  in.csv\r\n" +
                          summary(b"other.csv", 1, 1, 0, 0), 32))
        self.assertEqual(self.read("in.csv"), data)

    def test_standard_input_when_no_list_is_named(self):
        result = self.run_rostrix("--check", stdin=b"ab\r\n\nAB,x\n")
        self.assertEqual(result.out,
                         b"(standard input):3: duplicate: the same member as "
                         b"line 1, letter case aside\r\n" +
                         summary(b"(standard input)", 3, 2, 1, 1))
        self.assertEqual(result.status, 1)
        result = self.run_rostrix("--check")
        self.assertEqual((result.out, result.status),
                         (summary(b"(standard input)", 0, 0, 0, 0), 0))

    def test_names_of_any_length_cut_as_the_conversion_cuts_them(self):
        long_name = "l" * 100 + ".csv"
        self.write(long_name, b"ann@example.org\n")
        self.write("my list.csv", b"bob@example.org\n")
        result = self.run_rostrix("--check", long_name, "", "my list.csv")
        self.assertEqual(result.out,
                         summary(long_name.encode(), 1, 1, 0, 0) +
                         summary(b"my list.csv", 1, 1, 0, 0))
        self.assertEqual(result.status, 0)

    def test_an_option_only_as_the_first_argument(self):
        # Later, --check is a file name like any other: here the list file.
        self.write("in.csv", b"ann@example.org\n")
        result = self.run_rostrix("in.csv", "--check")
        self.assertEqual((result.out, result.status),
                         (b"\r\n" + counted(1), 0))
        self.assertTrue(self.exists("--check"))


class Examples(RostrixTest):
    """The shipped examples, checked from their own folder."""

    def check_example(self, name):
        return run_bounded(program() + ["--check", name], cwd=EXAMPLES,
                           stdout=subprocess.PIPE)

    def test_messy_example_prints_its_expected_findings(self):
        result = self.check_example("messy.csv")
        with open(os.path.join(EXAMPLES, "messy-check.txt"), "rb") as f:
            self.assertEqual(result.stdout, f.read())
        self.assertEqual(result.returncode, 1)

    def test_members_example_holds_three_surprises(self):
        result = self.check_example("members.csv")
        self.assertEqual(
            result.stdout,
            b"members.csv:11: extra-fields: the fields after the fifth are "
            b"ignored (11 characters)\r\n"
            b"members.csv:15: mode: the mode field begins with 'z', not one "
            b"of a, d, n, v, x: the mode is A\r\n"
            b"members.csv:16: mode: the mode field begins with byte 0x20, not "
            b"one of a, d, n, v, x: the mode is A\r\n"
            b"members.csv:16: flag: the flag D field begins with byte 0x20, "
            b"neither y nor n: it counts as no\r\n" +
            summary(b"members.csv", 21, 20, 1, 4))
        self.assertEqual(result.returncode, 1)

    def test_list_membership_file_is_not_examined(self):
        # The conversion refuses it as its input; the check says why and
        # counts no member.
        result = self.check_example("members.zkt")
        self.assertEqual(
            result.stdout,
            b"members.zkt:1: not-a-list: the file begins as a list "
            b"membership file does: the conversion refuses it, so it is not "
            b"examined further\r\n" + summary(b"members.zkt", 0, 0, 0, 1))
        self.assertEqual(result.returncode, 1)

    def test_list_membership_file_saved_with_a_mark_is_not_examined(self):
        with open(os.path.join(EXAMPLES, "members.zkt"), "rb") as f:
            self.write("saved.zkt", b"\xef\xbb\xbf" + f.read())
        result = self.run_rostrix("--check", "saved.zkt")
        self.assertEqual(
            (result.out, result.status),
            (b"saved.zkt:1: not-a-list: the file begins as a list "
             b"membership file does: the conversion refuses it, so it is not "
             b"examined further\r\n" + summary(b"saved.zkt", 0, 0, 0, 1), 1))


class HelpAndVersion(RostrixTest):

    def test_help_names_every_form_and_status(self):
        result = self.run_rostrix("--help")
        self.assertEqual(result.status, 0)
        text = result.out
        self.assertTrue(text.endswith(b"\r\n"))
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""))
        for words in [b"rostrix [-O] [INPUT [OUTPUT]]",
                      b"rostrix --check [LIST ...]", b"--help", b"--version",
                      b"-O, -o, /O", b"Exit status:", b" 1 ", b" 2 ",
                      b" 13 ", b" 80 ", b" 206 "]:
            self.assertIn(words, text)

    def test_version(self):
        result = self.run_rostrix("--version")
        self.assertEqual((result.out, result.status),
                         (b"rostrix %s\r\n" % project_version().encode(), 0))


@unittest.skipIf(RUNNER, "a runner such as valgrind has a memory of its own")
@unittest.skipIf(sanitized(), "AddressSanitizer keeps memory of its own")
@linux_only("the peak memory of the process, from wait4")
class Memory(RostrixTest):

    def test_a_million_members_within_64_mib(self):
        # Distinct members, the most the duplicate check must keep, and a
        # duplicate every 1000 lines.
        with open(self.path("big.csv"), "wb") as f:
            for start in range(0, 1000000, 10000):
                f.write(b"".join(
                    b"member%07d@example.org,Member %d,d,y,n\r\n" %
                    (i if i % 1000 else i - 1, i)
                    for i in range(start, start + 10000)))
        with start_bounded(program() + ["--check", "big.csv"],
                           cwd=self.dir, stdout=subprocess.PIPE) as child:
            self.addCleanup(kill_bounded, child)
            out = child.stdout.read()
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
        self.assertTrue(out.endswith(summary(b"big.csv", 1000000, 1000000,
                                             0, 999)), out[-200:])
        self.assertEqual(child.returncode, 1)
        peak_kib = usage.ru_maxrss
        self.assertLessEqual(peak_kib, 64 * 1024)


def reader_lines(data):
    """The lines of `data` by the conversion's rules, written plainly."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    data = data.split(b"\x1a")[0]
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()  # a line end at the very end adds no line
    return [line.replace(b"\r", b"") for line in lines]


def plain_member_line(line):
    """The member line of a line that needs none of the rules the check
    tells about: its fields as a comma split shows them."""
    fields = line.rstrip(b",").split(b",") + [b""] * 4
    mode = fields[2][:1].upper() or b"A"
    flags = (b"D" if fields[3][:1] in b"yY" and fields[3] else b"-") + \
            (b"N" if fields[4][:1] in b"yY" and fields[4] else b"-")
    return (mode + b"\t" + fields[0] + b"\t" + fields[1] + b"\t" + flags +
            b"-" * 14 + CONSTANT)


def random_list(rng):
    pieces = [b"a", b"d", b"n", b"v", b"x", b"y", b"Y", b"z", b"1", b"@",
              b"m", b"e", b".", b",", b",", b",", b",", b" ", b"\t", b";",
              b"\"", b"\x01", b"\r", b"\n", b"\n", b"\r\n", b"\r\n",
              b"ab@example.org,Some One,d,y,n\r\n", b"\xef\xbb\xbf",
              b"w" * 300, b"\x1a"]
    weights = [4] * (len(pieces) - 1) + [1]
    return b"".join(rng.choices(pieces, weights, k=rng.randrange(120)))


class Agreement(RostrixTest):
    """On random lists the check counts the members the conversion writes,
    and a line it says nothing about converts to the fields it shows."""

    def test_check_agrees_with_the_conversion(self):
        rng = random.Random(12)
        rounds = 20 if RUNNER else 150
        with_findings = 0
        compared = 0
        for round_number in range(rounds):
            data = random_list(rng)
            self.write("in.csv", data)
            converted = self.run_rostrix("-O", "in.csv", "out.zkt")
            checked = self.run_rostrix("--check", "in.csv")
            with self.subTest(round=round_number, data=data):
                count = int(re.search(rb"(\d+) Records converted",
                                      converted.out).group(1))
                members = int(re.search(rb", (\d+) members,",
                                        checked.out).group(1))
                self.assertEqual(members, count)
                reported = {int(n) for n in re.findall(
                    rb"^in\.csv:(\d+): ", checked.out, re.M)}
                with_findings += bool(reported)
                output = self.read("out.zkt").split(b"\r\n")[1:]
                index = 0
                for number, line in enumerate(reader_lines(data), 1):
                    if not line.rstrip(b","):
                        continue  # an empty line gives no member line
                    if number not in reported:
                        self.assertEqual(output[index] + b"\r\n",
                                         plain_member_line(line), number)
                        compared += 1
                    index += 1
        # The lists must have held both kinds of line.
        self.assertGreater(with_findings, rounds // 2)
        self.assertGreater(compared, rounds)


if __name__ == "__main__":
    unittest.main()
