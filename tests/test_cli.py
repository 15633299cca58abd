"""The command line and the console dialogue that obtains the two names."""

import os
import re
import subprocess
import unittest

from harness import (ASK_IN, ASK_OUT, SOURCE, USAGE, WINDOWS, RostrixTest,
                     counted, header, kill_bounded, member, program,
                     start_bounded)

LINE = b"alice@example.org,Alice\n"
CONVERTED = header(b"out.zkt") + member(b"A", b"alice@example.org", b"Alice")


class NameSources(RostrixTest):
    """Which names come from the arguments, which from the prompts."""

    def test_argument_table(self):
        typed = b"in.csv\nout.zkt\n"
        both_prompts = USAGE + ASK_IN + ASK_OUT + b"\r\n" + counted(1)
        cases = [
            # arguments, standard input, console output
            ([], typed, both_prompts),
            (["-O"], typed, both_prompts),
            (["-o"], typed, both_prompts),
            (["/O"], typed, both_prompts),
            (["-O", "a", "b", "c"], typed, both_prompts),
            (["a", "b", "c"], typed, both_prompts),
            (["in.csv"], b"out.zkt\n", ASK_OUT + b"\r\n" + counted(1)),
            (["-O", "in.csv"], b"out.zkt\n", ASK_OUT + b"\r\n" + counted(1)),
            (["in.csv", "out.zkt"], b"", b"\r\n" + counted(1)),
            (["-O", "in.csv", "out.zkt"], b"", b"\r\n" + counted(1)),
            (["in.csv", "", "out.zkt"], b"", b"\r\n" + counted(1)),
            (["", "in.csv", "out.zkt", ""], b"", b"\r\n" + counted(1)),
        ]
        if not WINDOWS:
            # Under Wine the command line is made from a Unix argv, and a
            # quote inside an argument arrives escaped as \" (a Windows user
            # types the quotes themselves), so this case is Linux's alone.
            cases.append((["in\"put\".csv", "out.zkt"], b"",
                          b"\r\n" + counted(1)))
        for args, stdin, console in cases:
            with self.subTest(args=args):
                self.write("in.csv", LINE)
                self.write("input.csv", LINE)
                if args[:1] in (["-O"], ["-o"], ["/O"]):
                    self.write("out.zkt", b"old\r\n")  # replaced silently
                elif self.exists("out.zkt"):
                    os.remove(self.path("out.zkt"))  # else it would ask
                result = self.run_rostrix(*args, stdin=stdin)
                self.assertEqual(result.out, console)
                self.assertEqual(result.status, 0)
                self.assertEqual(self.read("out.zkt"), CONVERTED)

    def test_slash_o_is_a_file_name(self):
        result = self.run_rostrix("/o", stdin=b"out.zkt\n")
        self.assertEqual(result.out,
                         ASK_OUT + b"ERROR -- File not found:  /o\r\n")
        self.assertEqual(result.status, 2)

    def test_option_after_a_name_is_a_file_name(self):
        self.write("in.csv", LINE)
        result = self.run_rostrix("in.csv", "-O")
        self.assertEqual(result.out, b"\r\n" + counted(1))
        self.assertEqual(self.read("-O"), header(b"-O") + CONVERTED[51:])

    def test_names_with_blanks(self):
        self.write("my list.csv", LINE)
        result = self.run_rostrix("my list.csv", "my out.zkt")
        self.assertEqual(result.status, 0)
        self.assertTrue(self.read("my out.zkt").startswith(
            header(b"my out.zkt")))

    def test_typed_names_keep_blanks_and_drop_a_lone_cr(self):
        self.write(" in.csv", LINE)
        result = self.run_rostrix(stdin=b" in.csv\r\nou\rt.zkt \r\n")
        self.assertEqual(result.status, 0)
        # Windows drops blanks at the end of a file name; Linux keeps them.
        self.assertTrue(self.exists("out.zkt" if WINDOWS else "out.zkt "))
        self.assertTrue(self.read("out.zkt" if WINDOWS else "out.zkt ")
                        .startswith(header(b"out.zkt ")))

    def test_typed_name_in_quotes(self):
        # A Windows name never holds a double quote, so one pair around a
        # typed name goes there (a path dragged into a console arrives so);
        # on Linux quotes are part of a name.
        cases = [
            # typed input name, the file it names on Windows, on Linux
            (b'"my list.csv"', "my list.csv", '"my list.csv"'),
            (b'"my list.csv', None, '"my list.csv'),
            (b'my "list".csv', None, 'my "list".csv'),
        ]
        for typed, windows_name, linux_name in cases:
            with self.subTest(typed=typed):
                name = windows_name if WINDOWS else linux_name
                if name:
                    self.write(name, LINE)
                result = self.run_rostrix("-O", stdin=typed + b"\nout.zkt\n")
                if name:
                    self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT +
                                     b"\r\n" + counted(1))
                    self.assertEqual(self.read("out.zkt"), CONVERTED)
                    os.remove(self.path(name))
                else:
                    self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT +
                                     b"ERROR -- File not found:  " + typed +
                                     b"\r\n")

    def test_system_help_option(self):
        # /? asks for help at a Windows prompt; on Linux it is a file name.
        result = self.run_rostrix("/?", stdin=b"out.zkt\n")
        if WINDOWS:
            self.assertEqual(result.out, self.run_rostrix("--help").out)
            self.assertTrue(result.out.startswith(b"Usage: rostrix "))
            self.assertEqual(result.status, 0)
        else:
            self.assertEqual(result.out,
                             ASK_OUT + b"ERROR -- File not found:  /?\r\n")
            self.assertEqual(result.status, 2)

    def test_every_status_of_the_help_stands_in_the_docs(self):
        # The README, the manual page and the Windows README.txt each have a
        # table of exit statuses; a status the help lists is in all three.
        result = self.run_rostrix("--help")
        table = result.out[result.out.index(b"Exit status:"):]
        statuses = re.findall(rb"^(?:Exit status:)? +(\d+) ", table, re.M)
        self.assertIn(b"87", statuses)
        docs = {
            "README.md": rb"^\| %s \|",
            os.path.join("doc", "rostrix.1"): rb"^\.B %s$",
            os.path.join("doc", "README-windows.txt"): rb"^ *%s  \S",
        }
        for name, row in docs.items():
            with open(os.path.join(SOURCE, name), "rb") as f:
                text = f.read().replace(b"\r\n", b"\n")
            for status in statuses:
                with self.subTest(doc=name, status=status):
                    self.assertRegex(text, re.compile(row % status, re.M))


class LongNames(RostrixTest):
    """A name over 63 bytes is refused before any file is touched."""

    def test_refused_from_arguments_and_prompts(self):
        long = "x" * 70
        error = b"ERROR -- File name too long:  " + b"x" * 63 + b"\r\n"
        cases = [
            ([long, "out.zkt"], b"", error),
            (["in.csv", long], b"", error),
            ([long], b"out.zkt\n", error),  # no prompt follows
            ([], long.encode() + b"\nout.zkt\n", USAGE + ASK_IN + error),
            ([], b"in.csv\n" + long.encode() + b"\n",
             USAGE + ASK_IN + ASK_OUT + error),
            (["in.csv"], b"x" * 63 + b"\ry\n", ASK_OUT + error),
        ]
        for args, stdin, console in cases:
            with self.subTest(args=args, stdin=stdin[:8]):
                self.write("in.csv", LINE)
                result = self.run_rostrix(*args, stdin=stdin)
                self.assertEqual(result.out, console)
                self.assertEqual(result.status, 206)
                self.assertFalse(self.exists("out.zkt"))
                self.assertFalse(self.exists("x" * 63))

    def test_refused_before_the_line_ends(self):
        # The typed line never ends (a pipe whose writer stays, a device
        # of NUL bytes): the name is refused as soon as it is too long,
        # without waiting for the rest.
        process = start_bounded(program() + ["in.csv"], cwd=self.dir,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(kill_bounded, process)
        try:
            process.stdin.write(b"x" * 70)
            process.stdin.flush()
            status = process.wait(timeout=20)
            out = process.stdout.read()
        finally:
            process.stdin.close()
        self.assertEqual((out, status),
                         (ASK_OUT + b"ERROR -- File name too long:  " +
                          b"x" * 63 + b"\r\n", 206))
        if not WINDOWS:
            result = self.run_shell('"$@" < /dev/zero')
            self.assertEqual((result.stdout, result.returncode),
                             (USAGE + ASK_IN + b"ERROR -- File name too long: "
                              b" " + b"\0" * 63 + b"\r\n", 206))

    def test_63_bytes_are_accepted(self):
        name = "n" * 59 + ".zkt"
        self.write("in.csv", LINE)
        for args, stdin in [(["in.csv", name], b""),
                            (["in.csv"], name.encode() + b"\r\n")]:
            with self.subTest(args=args):
                result = self.run_rostrix(*args, stdin=stdin)
                self.assertEqual(result.status, 0)
                self.assertTrue(self.read(name).startswith(
                    header(name.encode())))
                os.remove(self.path(name))

    def test_nul_in_a_typed_output_name_is_an_invalid_name(self):
        self.write("in.csv", LINE)
        result = self.run_rostrix(stdin=b"in.csv\nou\0t.zkt\n")
        self.assertEqual(result.out[:-29 - 2],
                         USAGE + ASK_IN + ASK_OUT + b"\r\n")
        self.assertReport(result, 123)
        self.assertFalse(self.exists("ou"))


class EndOfConsoleInput(RostrixTest):

    def test_empty_standard_input_gives_empty_names(self):
        # With the option: both names empty, so the list goes from standard
        # input (empty) to standard output.
        result = self.run_rostrix("-O", stdin=b"")
        self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT + b"\r\n" +
                         header(b"") + counted(0))
        self.assertEqual(result.status, 0)

    def test_ctrl_z_ends_the_console_input(self):
        self.write("in.csv", LINE)
        result = self.run_rostrix("-O", "in.csv", stdin=b"\x1aout.zkt\n")
        self.assertEqual(result.out, ASK_OUT + b"\r\n" + header(b"") +
                         CONVERTED[51:] + counted(1))


if __name__ == "__main__":
    unittest.main()
