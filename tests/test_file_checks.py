"""The input must be there; an existing output is replaced only on yes."""

import os
import threading
import unittest

from harness import (ASK_IN, ASK_OUT, QUESTION, RUNNER, UNPRIVILEGED, USAGE, WINDOWS,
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
        piped = self.run_shell('"$@" <(printf "alice\\n") out.zkt')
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


@linux_only("a named FIFO")
class FifoInput(RostrixTest):

    def write_fifo(self, fifo, data, delay):
        """Writes `data` into `fifo` after `delay` seconds, in a thread."""
        def writer():
            if delay:
                threading.Event().wait(delay)
            with open(fifo, "wb") as f:
                f.write(data)
        thread = threading.Thread(target=writer, daemon=True)
        thread.start()
        return thread

    def test_every_line_whatever_the_writer_timing(self):
        # The writer opens the FIFO before the run starts, while it tests
        # the FIFO's presence, or after it waits in the real open.
        lines = [b"member%d,Member %d" % (i, i) for i in range(20)]
        data = b"\n".join(lines) + b"\n"
        converted = header(b"out.zkt") + b"".join(
            member(b"A", b"member%d" % i, b"Member %d" % i) for i in range(20))
        fifo = self.path("list.fifo")
        os.mkfifo(fifo)
        delays = [0, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02]
        # Under a runner (valgrind) each run is slow: three rounds of the
        # delays instead of 25.
        rounds = 3 * len(delays) if RUNNER else 25 * len(delays)
        for run in range(rounds):
            delay = delays[run % len(delays)]
            thread = self.write_fifo(fifo, data, delay)
            try:
                result = self.run_rostrix("-O", "list.fifo", "out.zkt",
                                          timeout=10)
            finally:
                # A writer still waiting (the run failed) is let go.
                os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
                thread.join(10)
            self.assertEqual((result.out, result.status),
                             (b"\r\n" + counted(20), 0), "run %d" % run)
            self.assertEqual(self.read("out.zkt"), converted, "run %d" % run)


class NoAnswer(RostrixTest):

    def test_end_of_input_after_typed_names(self):
        self.write("in.csv", DATA)
        self.write("out.zkt", OLD)
        result = self.run_rostrix(stdin=b"in.csv\nout.zkt\n")
        self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT + EXISTS)
        self.assertEqual(result.status, 80)
        self.assertEqual(self.read("out.zkt"), OLD)


@unittest.skipUnless(can_drop_privileges(), "needs root and setpriv")
class UnreadableOutput(RostrixTest):
    """An existing output is asked about even where the user may not read
    it; the question is asked and answered as an unprivileged user."""

    def test_cases(self):
        self.write("in.csv", DATA, mode=0o644)
        os.mkdir(self.path("dark"))
        cases = [
            # output name, mode of the file, mode of its folder
            ("dark/out.zkt", 0o666, 0o333),
        ]
        if not WINDOWS:
            # Windows has no write-only file (Wine opens one for reading
            # too, and fails).
            cases += [("out.zkt", 0o222, None), ("dark/out.zkt", 0o222, 0o333)]
        for name, mode, folder_mode in cases:
            for answer, replaced in [(b"n\n", False), (b"y\n", True)]:
                with self.subTest(name=name, mode=oct(mode), answer=answer):
                    os.chmod(self.path("dark"), 0o777)
                    self.write(name, OLD, mode=mode)
                    if folder_mode is not None:
                        os.chmod(self.path("dark"), folder_mode)
                    result = self.run_rostrix("in.csv", name, stdin=answer,
                                              prefix=UNPRIVILEGED)
                    os.chmod(self.path("dark"), 0o777)
                    asked = (b"ERROR -- File Exists:  " + name.encode() +
                             b"\r\n" + QUESTION)
                    if replaced:
                        self.assertEqual(result.out,
                                         asked + b"\r\n" + counted(1))
                        self.assertEqual(self.read(name), header(
                            name.encode()) + member(b"A", b"alice"))
                    else:
                        self.assertEqual(result.out, asked)
                        self.assertEqual(self.read(name), OLD)
                    self.assertEqual(result.status, 0)


class OutputPresence(RostrixTest):

    def test_what_is_no_existing_file(self):
        self.write("in.csv", DATA)
        os.mkdir(self.path("folder"))
        cases = [
            # output name, console before a report (None: converted), number
            ("folder", b"\r\n", 5),
        ]
        if not WINDOWS:
            os.symlink("nowhere.zkt", self.path("dangling.zkt"))
            # A dangling link is no file: no question; the file it names is
            # created.
            cases.append(("dangling.zkt", None, 0))
        for name, console, number in cases:
            with self.subTest(name=name):
                result = self.run_rostrix("in.csv", name, stdin=b"n\n")
                if console is None:
                    self.assertEqual((result.out, result.status),
                                     (b"\r\n" + counted(1), 0))
                    self.assertEqual(self.read("nowhere.zkt"), header(
                        name.encode()) + member(b"A", b"alice"))
                else:
                    self.assertEqual(result.out[:len(console)], console)
                    self.assertReport(result, number)


class NoMemberList(RostrixTest):
    """A named disk file that can never be a member list is refused before
    the question and before the output is touched."""

    OLD_LIST = header(b"old.zkt") + member(b"A", b"alice")

    def setUp(self):
        super().setUp()
        self.write("members.csv", DATA)
        self.write("old.zkt", self.OLD_LIST)
        self.write("le.csv", b"\xff\xfea\x00\n\x00")
        self.write("be.csv", b"\xfe\xff\x00a\x00\n")
        # as an editor saves it, with a UTF-8 byte-order mark
        self.write("saved.zkt", b"\xef\xbb\xbf" + self.OLD_LIST)

    def test_refused(self):
        def refused(name):
            return b"ERROR -- Not a member list:  " + name + b"\r\n"
        cases = [
            # arguments, standard input, console
            (["-O", "old.zkt", "new.zkt"], b"", refused(b"old.zkt")),
            (["old.zkt", "members.csv"], b"y\n", refused(b"old.zkt")),
            # -o taken for "output" swaps the two names
            (["-o", "old.zkt", "members.csv"], b"", refused(b"old.zkt")),
            (["le.csv", "members.csv"], b"y\n", refused(b"le.csv")),
            (["-O", "be.csv", "new.zkt"], b"", refused(b"be.csv")),
            (["-o", "saved.zkt", "members.csv"], b"", refused(b"saved.zkt")),
            (["old.zkt"], b"members.csv\ny\n",
             ASK_OUT + refused(b"old.zkt")),
            ([], b"old.zkt\nmembers.csv\ny\n",
             USAGE + ASK_IN + ASK_OUT + refused(b"old.zkt")),
        ]
        for args, stdin, console in cases:
            with self.subTest(args=args, stdin=stdin):
                result = self.run_rostrix(*args, stdin=stdin)
                self.assertEqual((result.out, result.status), (console, 13))
                self.assertEqual(self.read("members.csv"), DATA)
                self.assertEqual(self.read("old.zkt"), self.OLD_LIST)
                self.assertFalse(self.exists("new.zkt"))

    def test_what_is_still_converted(self):
        almost = b"# Quorvex List Membership File for list "  # no quote
        cases = [
            # contents, the first member line they give, the count
            (b"\xef\xbb\xbfalice\n", member(b"A", b"alice"), 1),
            (b"\xef\xbb\xbf\xef\xbb\xbf" + self.OLD_LIST,
             member(b"A", b"\xef\xbb\xbf" + header(b"old.zkt")[:-2]), 2),
            (almost + b"x\n", member(b"A", almost + b"x"), 1),
            (b"alice\n" + self.OLD_LIST, member(b"A", b"alice"), 3),
            (b"\xff\n", member(b"A", b"\xff"), 1),
        ]
        for data, first, count in cases:
            with self.subTest(data=data):
                self.write("in.csv", data)
                result = self.run_rostrix("-O", "in.csv", "new.zkt")
                self.assertEqual((result.out, result.status),
                                 (b"\r\n" + counted(count), 0))
                self.assertEqual(self.read("new.zkt")[51:][:len(first)], first)

    def test_standard_input_is_not_examined(self):
        result = self.run_rostrix(stdin=b"\nnew.zkt\n" + self.OLD_LIST)
        self.assertEqual((result.out, result.status),
                         (USAGE + ASK_IN + ASK_OUT + b"\r\n" + counted(2), 0))
        self.assertEqual(self.read("new.zkt")[:51 + 60], header(b"new.zkt") +
                         member(b"A", header(b"old.zkt")[:-2])[:60])

    @linux_only("a pipe named by the shell's process substitution")
    def test_a_pipe_is_not_examined(self):
        result = self.run_shell('"$@" -O <(cat old.zkt) new.zkt')
        self.assertEqual((result.stdout, result.returncode),
                         (b"\r\n" + counted(2), 0))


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
