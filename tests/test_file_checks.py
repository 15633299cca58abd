"""The input must be there; an existing output is replaced only on yes."""

import os
import subprocess
import unittest

from harness import (ASK_IN, ASK_OUT, QUESTION, ROSTRIX, UNPRIVILEGED, USAGE,
                     RostrixTest, TerminalTest, can_drop_privileges, counted, header,
                     linux_only, member, report)

DATA = b"alice\n"
OLD = b"old contents\r\n"
EXISTS = b"ERROR -- File Exists:  out.zkt\r\n" + QUESTION
CONVERTED = header(b"out.zkt") + member(b"A", b"alice")


def not_found(name):
    return b"ERROR -- File not found:  " + name + b"\r\n"


class InputCheck(RostrixTest):

    def test_absent_input_ends_the_run_with_status_2(self):
        os.mkdir(self.path("folder"))
        cases = [
            # arguments, standard input, console output
            (["missing.csv", "out.zkt"], b"", not_found(b"missing.csv")),
            (["folder", "out.zkt"], b"", not_found(b"folder")),
            (["nodir/in.csv", "out.zkt"], b"", not_found(b"nodir/in.csv")),
            ([], b"missing.csv\nout.zkt\n",
             USAGE + ASK_IN + ASK_OUT + not_found(b"missing.csv")),
            ([], b"in.\0csv\nout.zkt\n",
             USAGE + ASK_IN + ASK_OUT + not_found(b"in.\0csv")),
        ]
        self.write("in.", DATA)
        for existing in [False, True]:
            for args, stdin, console in cases:
                with self.subTest(args=args, stdin=stdin, existing=existing):
                    if existing:
                        self.write("out.zkt", OLD)
                    result = self.run_rostrix(*args, stdin=stdin)
                    self.assertEqual(result.out, console)
                    self.assertEqual(result.status, 2)
                    self.assertEqual(self.exists("out.zkt"), existing)
                    if existing:
                        self.assertEqual(self.read("out.zkt"), OLD)

    @unittest.skipUnless(can_drop_privileges(), "needs root and setpriv")
    def test_unreadable_input_is_absent(self):
        self.write("in.csv", DATA, mode=0o200)
        result = self.run_rostrix("in.csv", "out.zkt", prefix=UNPRIVILEGED)
        self.assertEqual(result.out, not_found(b"in.csv"))
        self.assertEqual(result.status, 2)
        self.assertFalse(self.exists("out.zkt"))

    def test_read_only_input_is_present(self):
        self.write("in.csv", DATA, mode=0o444)
        result = self.run_rostrix("in.csv", "out.zkt")
        self.assertEqual(result.out, b"\r\n" + counted(1))
        self.assertEqual(self.read("out.zkt"), CONVERTED)

    @linux_only("a FIFO named by the shell's process substitution")
    def test_a_fifo_is_present(self):
        piped = subprocess.run(
            ["bash", "-c", '"$1" <(printf "alice\\n") out.zkt', "bash",
             os.path.abspath(ROSTRIX)],
            stdout=subprocess.PIPE, cwd=self.dir, timeout=20)
        self.assertEqual(piped.stdout, b"\r\n" + counted(1))
        self.assertEqual(self.read("out.zkt"), CONVERTED)


class OverwriteQuestion(RostrixTest):

    def setUp(self):
        super().setUp()
        self.write("in.csv", DATA)
        self.write("out.zkt", OLD)

    def test_answers(self):
        cases = [
            # answer line, whether the file is replaced, exit status
            (b"y\n", True, 0),
            (b"Y\n", True, 0),
            (b"yes\n", True, 0),
            (b"Yes please\r\n", True, 0),
            (b"n\n", False, 0),
            (b"N\n", False, 0),
            (b" y\n", False, 0),
            (b"x\n", False, 0),
            (b"\n", False, 0),
            (b"\r\n", False, 0),
            # no answer at all: the end of the input, or 0x1A that ends it
            (b"", False, 80),
            (b"\x1ay\n", False, 80),
        ]
        for answer, replaced, status in cases:
            with self.subTest(answer=answer):
                self.write("out.zkt", OLD)
                result = self.run_rostrix("in.csv", "out.zkt", stdin=answer)
                if replaced:
                    self.assertEqual(result.out,
                                     EXISTS + b"\r\n" + counted(1))
                    self.assertEqual(self.read("out.zkt"), CONVERTED)
                else:
                    self.assertEqual(result.out, EXISTS)
                    self.assertEqual(self.read("out.zkt"), OLD)
                self.assertEqual(result.status, status)

    def test_no_question_when_output_missing_or_option_given(self):
        os.remove(self.path("out.zkt"))
        for args in [["in.csv", "out.zkt"], ["-O", "in.csv", "out.zkt"]]:
            with self.subTest(args=args):
                result = self.run_rostrix(*args, stdin=b"n\n")
                self.assertEqual(result.out, b"\r\n" + counted(1))
                self.assertEqual(self.read("out.zkt"), CONVERTED)

    def test_question_after_typed_names(self):
        result = self.run_rostrix(stdin=b"in.csv\nout.zkt\ny\n")
        self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT + EXISTS +
                         b"\r\n" + counted(1))

    def test_rest_of_the_answer_line_is_no_member(self):
        result = self.run_rostrix(stdin=b"\nout.zkt\nyes\nalice\n")
        self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT + EXISTS +
                         b"\r\n" + counted(1))
        self.assertEqual(self.read("out.zkt"), CONVERTED)

    def test_empty_output_name_asks_then_writes_standard_output(self):
        result = self.run_rostrix("in.csv", stdin=b"\ny\n")
        self.assertEqual(result.out, ASK_OUT + b"ERROR -- File Exists:  \r\n" +
                         QUESTION + b"\r\n" + header(b"") +
                         member(b"A", b"alice") + counted(1))

    def test_output_naming_the_input(self):
        result = self.run_rostrix("in.csv", "in.csv", stdin=b"y\n")
        exists = b"ERROR -- File Exists:  in.csv\r\n" + QUESTION + b"\r\n"
        self.assertEqual(result.out[:len(exists)], exists)
        self.assertRegex(result.out[len(exists):], report(32))
        self.assertEqual(result.status, 32)
        self.assertEqual(self.read("in.csv"), DATA)

    @unittest.skipUnless(can_drop_privileges(), "needs root and setpriv")
    def test_read_only_output(self):
        os.chmod(self.path("out.zkt"), 0o444)
        yes = self.run_rostrix("in.csv", "out.zkt", stdin=b"y\n",
                               prefix=UNPRIVILEGED)
        self.assertEqual(yes.out[:len(EXISTS) + 2], EXISTS + b"\r\n")
        self.assertRegex(yes.out[len(EXISTS) + 2:], report(5))
        self.assertEqual(yes.status, 5)
        no = self.run_rostrix("in.csv", "out.zkt", stdin=b"n\n",
                              prefix=UNPRIVILEGED)
        self.assertEqual((no.out, no.status), (EXISTS, 0))
        self.assertEqual(self.read("out.zkt"), OLD)


class QuestionOnTerminal(TerminalTest):

    def test_question_is_shown_before_the_answer(self):
        self.write("in.csv", DATA)
        self.write("out.zkt", OLD)
        pid, fd = self.spawn("in.csv", "out.zkt")
        self.assertEqual(self.read_until(fd, QUESTION), EXISTS)
        os.write(fd, b"y\n")
        self.assertIn(counted(1), self.read_until(fd, counted(1)))
        self.assertEqual(self.wait(pid), 0)
        self.assertEqual(self.read("out.zkt"), CONVERTED)

    def test_end_of_input_on_a_terminal_is_no_answer(self):
        self.write("in.csv", DATA)
        self.write("out.zkt", OLD)
        pid, fd = self.spawn("in.csv", "out.zkt")
        self.read_until(fd, QUESTION)
        os.write(fd, b"\x04")  # Ctrl-D at the start of a line
        self.assertEqual(self.wait(pid), 80)
        self.assertEqual(self.read("out.zkt"), OLD)


if __name__ == "__main__":
    unittest.main()
