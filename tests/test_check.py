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


def summary(name, lines, members, empty, findings, kinds=b""):
    return (b"%s: %d lines, %d members, %d empty lines skipped, %d findings"
            b"%s\r\n" % (name, lines, members, empty, findings,
                          b" (%s)" % kinds if kinds else b""))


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
        bad = (b"bad.csv:1: mode: the mode field \"z\" gives no mode: the "
               b"mode is A\r\n" + summary(b"bad.csv", 1, 1, 0, 1, b"1 mode"))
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
             b"here: the bytes after it are never read\r\n"
             b"(standard input):2: address: the member \"bob\" is not a mail "
             b"address: it holds no @\r\n" +
             summary(b"(standard input)", 2, 2, 0, 2,
                     b"1 end-of-data, 1 address"), 1))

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
        result = self.run_rostrix("--check",
                                  stdin=b"ab@x.org\r\n\nAB@X.org,x\n")
        self.assertEqual(result.out,
                         b"(standard input):3: duplicate: the member "
                         b"\"AB@X.org\" is the member of line 1 too, letter "
                         b"case aside\r\n" +
                         summary(b"(standard input)", 3, 2, 1, 1,
                                 b"1 duplicate"))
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
            b"ignored: \"extra field\"\r\n"
            b"members.csv:15: mode: the mode field \"z\" gives no mode: the "
            b"mode is A\r\n"
            b"members.csv:16: mode: the mode field \" D\" gives no mode: the "
            b"mode is A\r\n"
            b"members.csv:16: flag: the flag D field \" Y\" begins with "
            b"neither y nor n: it counts as no\r\n" +
            summary(b"members.csv", 21, 20, 1, 4,
                    b"2 mode, 1 extra-fields, 1 flag"))
        self.assertEqual(result.returncode, 1)

    def test_list_membership_file_is_not_examined(self):
        # The conversion refuses it as its input; the check says why and
        # counts no member.
        result = self.check_example("members.zkt")
        self.assertEqual(
            result.stdout,
            b"members.zkt:1: not-a-list: the list begins as a list "
            b"membership file does (\"# Quorvex List Membership File for "
            b"list \"...): the conversion refuses it, so it is not examined "
            b"further\r\n" +
            summary(b"members.zkt", 0, 0, 0, 1, b"1 not-a-list"))
        self.assertEqual(result.returncode, 1)

    def test_list_membership_file_saved_with_a_mark_is_not_examined(self):
        with open(os.path.join(EXAMPLES, "members.zkt"), "rb") as f:
            self.write("saved.zkt", b"\xef\xbb\xbf" + f.read())
        result = self.run_rostrix("--check", "saved.zkt")
        self.assertEqual(
            (result.out, result.status),
            (b"saved.zkt:1: not-a-list: the list begins as a list "
             b"membership file does (\"\xef\xbb\xbf# Quorvex List Membership "
             b"File for li\"...): the conversion refuses it, so it is not "
             b"examined further\r\n" +
             summary(b"saved.zkt", 0, 0, 0, 1, b"1 not-a-list"), 1))


class HelpAndVersion(RostrixTest):

    def test_help_names_every_form_and_status(self):
        result = self.run_rostrix("--help")
        self.assertEqual(result.status, 0)
        text = result.out
        self.assertTrue(text.endswith(b"\r\n"))
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""))
        for words in [b"rostrix [-O] [INPUT [OUTPUT]]",
                      b"rostrix --check[=all] [LIST ...]", b"--check=all",
                      b"--help", b"--version",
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
                                             0, 999, b"999 duplicate")),
                        out[-200:])
        self.assertEqual(child.returncode, 1)
        peak_kib = usage.ru_maxrss
        self.assertLessEqual(peak_kib, 64 * 1024)


def csv_row(cells, quote_all=False):
    """A row as a spreadsheet writes it: a cell in double quotes when it
    holds a comma or a quote, or always."""
    def cell(text):
        if quote_all or "," in text or '"' in text:
            return '"' + text.replace('"', '""') + '"'
        return text
    return ",".join(cell(c) for c in cells)


PEOPLE = [("Anna", "Berg"), ("Piet", "Dubois"), ("Eva", "Novak"),
          ("Rosa", "Vasquez"), ("Li", "Xu"), ("Jan", "de Vries"),
          ("Mia", "Nash"), ("Omar", "Haddad"), ("Sara", "Lind"),
          ("Tom", "Irwin"), ("Ida", "Moore"), ("Kai", "Owens")]


def address(first, last):
    return "%s.%s@example.org" % (first.lower(), last.lower().replace(" ", ""))


def audience_export():
    """A mail-marketing audience export: a header, the surname third."""
    rows = [["Email Address", "First Name", "Last Name", "Address",
             "Phone Number", "MEMBER_RATING", "OPTIN_TIME", "TAGS"]]
    for i, (first, last) in enumerate(PEOPLE):
        rows.append([address(first, last), first, last,
                     "12 Rue Haute, Lyon" if i % 4 == 1 else "", "",
                     str(i % 5), "2024-01-%02d 10:00:00" % (i + 1),
                     "vip,2024" if i % 3 == 0 else ""])
    return "".join(csv_row(r) + "\r\n" for r in rows).encode()


def groups_export():
    """A groups service's member export: a title line, then the header."""
    lines = ["Members for group team@example.org",
             "Email address,Nickname,Group status,Email status,Join year"]
    lines += ["%s,%s,member,ok,20%02d" % (address(f, l), f, 10 + i)
              for i, (f, l) in enumerate(PEOPLE)]
    return ("\n".join(lines) + "\n").encode()


def contacts_export():
    """An address book's contacts: every cell quoted, the address in
    column 15."""
    header = ["First Name", "Middle Name", "Last Name", "Title", "Suffix",
              "Initials", "Web Page", "Gender", "Birthday", "Anniversary",
              "Location", "Language", "Internet Free Busy", "Notes",
              "E-mail Address", "E-mail 2 Address", "Mobile Phone"]
    rows = [header]
    for i, (first, last) in enumerate(PEOPLE):
        rows.append([first, "", last, "Dr." if i == 2 else "", "",
                     first[0] + last[0], "", "", "", "", "", "", "",
                     "likes tea, and cake" if i % 2 else "",
                     address(first, last), "", "+46 70 %03d" % i])
    return "".join(csv_row(r, quote_all=True) + "\r\n"
                   for r in rows).encode()


def semicolon_spreadsheet():
    """A spreadsheet saved where the decimal sign is a comma."""
    lines = ["Name;E-mail;Amount"]
    lines += ["%s, %s;%s;%d,50" % (l, f, address(f, l), i)
              for i, (f, l) in enumerate(PEOPLE)]
    return ("\r\n".join(lines) + "\r\n").encode()


def name_address_lines():
    lines = ["%s %s <%s>" % (f, l, address(f, l)) for f, l in PEOPLE[:6]]
    lines += ["%s,%s %s" % (address(f, l), f, l) for f, l in PEOPLE[6:]]
    return ("\n".join(lines) + "\n").encode()


def quoted_list():
    """A member list whose every cell is quoted, without a header."""
    return "".join(
        csv_row([address(f, l), "%s, %s" % (l, f), "D" if i % 2 else "A",
                 "yes", "no"], quote_all=True) + "\n"
        for i, (f, l) in enumerate(PEOPLE)).encode()


def commented_list():
    return ("# exported 2026-01-01 by the office\n" +
            "".join("%s,%s\n" % (address(f, l), f) for f, l in PEOPLE[:4]) +
            "# the board\n" +
            "".join("%s,%s\n" % (address(f, l), f)
                    for f, l in PEOPLE[4:])).encode()


def id_first_export():
    """A subscriber export whose first column is an id, without a header."""
    return "".join("%d,%s,%s %s\n" % (1001 + i, address(f, l), f, l)
                   for i, (f, l) in enumerate(PEOPLE)).encode()


def wrapped_header():
    """A header whose quoted cells hold line ends and blanks inside the
    quotes, as a spreadsheet writes a wrapped column title."""
    return ('"E-mail\r\naddress"," Full name "\r\n' +
            "".join("%s,%s %s\r\n" % (address(f, l), f, l)
                    for f, l in PEOPLE)).encode()


def wrapped_cause(name, names):
    """The cause line of wrapped_header() in the list `name`: the command
    it prints ends with `names`."""
    return [name.encode() + b':1: cause: line 1 names columns ("\\"E-mail'
            b'\\x0Aaddress\\",\\" Full name \\""): it is a header, not a '
            b'member, and the addresses stand in column 1 ("E-mail address"): '
            b'convert it with: rostrix --columns="E-mail address,Full name" ' +
            names]


def shipped(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


MAIL_ADDRESS = re.compile(rb"^[^@\s<>\",;]+@[^@\s<>\",;]+\.[^@\s<>\",;]+$")


class Causes(RostrixTest):
    """What makes a whole list read wrongly is named once, before the
    findings of its lines, with what to do; the output fits one screen."""

    CASES = [
        # file, its bytes, the cause lines that open the check's output
        ("audience.csv", shipped("audience.csv"), [
            b'audience.csv:1: cause: line 1 names columns ("\\"Email Address'
            b'\\",\\"First Name\\",\\"Last Name\\""...): it is a header, not '
            b'a member, and the addresses stand in column 1 ("Email '
            b'Address"): convert it with: rostrix --columns="Email Address,'
            b'First Name+Last Name" audience.csv audience.zkt',
            b'audience.csv:2: cause: 1 line holds cells in double quotes with '
            b'a comma inside (first "\\"Storgatan 1, 222 21 Lund, Sweden\\""): '
            b'the conversion keeps the quotes and splits the cell; the '
            b'--columns command above reads it']),
        ("messy.csv", shipped("messy.csv"), [
            b'messy.csv:6: cause: 1 line holds cells in double quotes with a '
            b'comma inside (first "\\"Foster, Erin\\""): the conversion keeps '
            b'the quotes and splits the cell: convert it with: rostrix '
            b'--columns=1,2,3,4,5 messy.csv messy.zkt']),
        ("members.csv", shipped("members.csv"), []),
        ("audience.csv", audience_export(), [
            b'audience.csv:1: cause: line 1 names columns ("Email Address,'
            b'First Name,Last Name,Addre"...): it is a header, not a member, '
            b'and the addresses stand in column 1 ("Email Address"): convert '
            b'it with: rostrix --columns="Email Address,First Name+Last Name" '
            b'audience.csv audience.zkt',
            b'audience.csv:2: cause: 6 lines hold cells in double quotes with '
            b'a comma inside (first "\\"vip,2024\\""): the conversion keeps '
            b'the quotes and splits the cell; the --columns command above '
            b'reads it']),
        ("groups.csv", groups_export(), [
            b'groups.csv:1: cause: line 1 ("Members for group team@example.'
            b'org") stands before the header: the conversion makes it a '
            b'member; the --columns command below skips it',
            b'groups.csv:2: cause: line 2 names columns ("Email address,'
            b'Nickname,Group status,Emai"...): it is a header, not a member, '
            b'and the addresses stand in column 1 ("Email address"): convert '
            b'it with: rostrix --columns="Email address,Nickname" groups.csv '
            b'groups.zkt']),
        ("contacts.csv", contacts_export(), [
            b'contacts.csv:1: cause: line 1 names columns ("\\"First Name\\",'
            b'\\"Middle Name\\",\\"Last Name\\",\\""...): it is a header, not a '
            b'member, and the addresses stand in column 15 ("E-mail '
            b'Address"): convert it with: rostrix --columns="E-mail Address,'
            b'First Name+Last Name" contacts.csv contacts.zkt',
            b'contacts.csv:3: cause: 6 lines hold cells in double quotes with '
            b'a comma inside (first "\\"likes tea, and cake\\""): the '
            b'conversion keeps the quotes and splits the cell; the --columns '
            b'command above reads it']),
        ("semicolons.csv", semicolon_spreadsheet(), [
            b'semicolons.csv:1: cause: line 1 names columns ("Name;E-mail;'
            b'Amount"): it is a header, not a member, and the addresses stand '
            b'in column 2 ("E-mail"): convert it with: rostrix --columns='
            b'"E-mail,Name" semicolons.csv semicolons.zkt',
            b'semicolons.csv:1: cause: the cells are separated by semicolons '
            b'("Name;E-mail;Amount"): the conversion separates fields at '
            b'commas only; the --columns command above reads it']),
        ("named.csv", name_address_lines(), [
            b'named.csv:1: cause: 6 members are written as Name <address> '
            b'(first "Anna Berg <anna.berg@example.org>"): write the address '
            b'alone as the member, and the name as the description']),
        ("quoted.csv", quoted_list(), [
            b'quoted.csv:1: cause: 12 lines hold cells in double quotes with '
            b'a comma inside (first "\\"Berg, Anna\\""): the conversion keeps '
            b'the quotes and splits the cell: '
            b'convert it with: rostrix --columns=1,2,3,4,5 quoted.csv '
            b'quoted.zkt']),
        ("commented.csv", commented_list(), [
            b'commented.csv:1: cause: 2 lines begin with # (first "# exported '
            b'2026-01-01 by the office"): the conversion makes each a member: '
            b'delete them']),
        ("wrapped.csv", wrapped_header(),
         wrapped_cause("wrapped.csv", b"wrapped.csv wrapped.zkt")),
        # The names the command prints are ones the conversion takes (at
        # most 63 bytes): the output beside the list, else in the current
        # folder, else OUTPUT; a list whose own name is longer is FILE.
        ("w" * 59, wrapped_header(),
         wrapped_cause("w" * 59, b"w" * 59 + b" " + b"w" * 59 + b".zkt")),
        ("f" * 52 + "/members", wrapped_header(),
         wrapped_cause("f" * 52 + "/members",
                       b"f" * 52 + b"/members members.zkt")),
        ("w" * 60, wrapped_header(),
         wrapped_cause("w" * 60, b"w" * 60 + b" OUTPUT")),
        ("w" * 60 + ".csv", wrapped_header(),
         wrapped_cause("w" * 60 + ".csv", b"FILE OUTPUT")),
        ("ids.csv", id_first_export(), [
            b'ids.csv:1: cause: the addresses stand in column 2, not the first '
            b'("1001,anna.berg@example.org,Anna Berg"): the conversion makes '
            b'the first column the member: convert it with: rostrix '
            b'--columns=2 ids.csv ids.zkt']),
    ]

    def write_list(self, name, data):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        self.write(name, data)

    def test_each_cause_once_first_and_on_one_screen(self):
        for name, data, causes in self.CASES:
            with self.subTest(name=name):
                self.write_list(name, data)
                result = self.run_rostrix("--check", name)
                lines = result.out.split(b"\r\n")
                self.assertEqual(lines.pop(), b"")
                self.assertEqual(lines[:len(causes)], causes)
                self.assertEqual(result.status, 1)
                rest = lines[len(causes):]
                self.assertFalse([l for l in rest if b": cause: " in l])
                self.assertLessEqual(len(lines), 40)

    def test_the_printed_command_run_as_printed_converts_to_addresses(self):
        for name, data, causes in self.CASES:
            command = re.search(rb"convert it with: rostrix (.*)$",
                                b"\n".join(causes))
            if not command or name == "messy.csv":
                continue  # messy.csv holds more than quoted cells
            if command.group(1).endswith(b" FILE OUTPUT"):
                continue  # a list the conversion cannot name
            with self.subTest(name=name):
                self.write_list(name, data)
                output = command.group(1).split(b" ")[-1]
                run = self.run_shell('"$@" ' + command.group(1).decode())
                self.assertEqual(run.returncode, 0, run.stdout)
                lines = self.read(output.decode()).split(b"\r\n")
                self.assertEqual(lines.pop(), b"")
                members = [line.split(b"\t")[1] for line in lines[1:]]
                self.assertEqual(run.stdout, b"\r\n" + counted(len(members)))
                self.assertGreaterEqual(len(members), 7)
                for member in members:
                    self.assertRegex(member, MAIL_ADDRESS)

    @linux_only("the printed command is quoted for a POSIX shell here")
    def test_names_the_shell_would_change_are_quoted(self):
        # list name, the words of the printed command that name the files
        cases = [
            ("list$1.csv", b"'list$1.csv' 'list$1.zkt'"),
            ("it's here.csv", b"'it'\\''s here.csv' 'it'\\''s here.zkt'"),
            ("-O", b"./-O ./-O.zkt"),
            ("b`c`!.csv", b"'b`c`!.csv' 'b`c`!.zkt'"),
            ("caf\u00e9.csv", "caf\u00e9.csv caf\u00e9.zkt".encode()),
        ]
        for name, words in cases:
            with self.subTest(name=name):
                self.write(name, audience_export())
                result = self.run_rostrix("--check", name)
                command = re.search(rb"convert it with: rostrix (.*)$",
                                    result.out.replace(b"\r\n", b"\n"),
                                    re.M).group(1)
                self.assertTrue(command.endswith(b" " + words), command)
                run = self.run_shell('"$@" ' + command.decode())
                self.assertEqual(run.returncode, 0, run.stdout)
                output = os.path.splitext(name)[0] + ".zkt"
                self.assertIn(b"\r\n", self.read(output))


class Kinds(RostrixTest):
    """Each kind of finding, as printed, with the value it is about."""

    def test_each_kind_shows_its_value(self):
        long_description = b"note " * 60
        cases = [
            # the list, the finding lines after "in.csv:"
            (b"a,b@x.org\nc@x.org\n", [
                b'1: whole-line: the first comma is character 2, so the '
                b'whole line "a,b@x.org", commas included, is the member',
                b'1: address: the member "a,b@x.org" is not a mail address: '
                b'it holds a comma']),
            (b"m@x.org," + long_description + b",D\n", [
                b'1: cut: the description field "note note note note note '
                b'note note note "... has no comma in its 255 characters: '
                b'the 47 characters after them are ignored: "note note note '
                b'note note note note note "...']),
            (b"m@x.org,M,d,y,n,moderator,since 2019\n", [
                b'1: extra-fields: the fields after the fifth are ignored: '
                b'"moderator,since 2019"']),
            (b"m@x.org,M,z\nn@x.org,N,Dubois\no@x.org,O,Digest\n", [
                b'1: mode: the mode field "z" gives no mode: the mode is A',
                b'2: mode-word: the mode field "Dubois" is a word, not a mode: its '
                b'first letter makes the mode D']),
            (b"m@x.org,M,d,true,1\n", [
                b'1: flag: the flag D field "true" begins with neither y nor '
                b'n: it counts as no',
                b'1: flag: the flag N field "1" begins with neither y nor n: '
                b'it counts as no']),
            (b"m@x.org,M\tN\n", [
                b'1: tab: the description "M\\x09N" holds a TAB: the member '
                b'line gets more than eight columns']),
            (b"m@x.org,Isla\x07Jones\xe9\n", [
                b'1: control: the description "Isla\\x07Jones\\xE9" holds a '
                b'control byte']),
            (b"anna@example\n@x.org\nanna@x@y.org\n", [
                b'1: address: the member "anna@example" is not a mail '
                b'address: it has no dot after its @',
                b'2: address: the member "@x.org" is not a mail address: it '
                b'has nothing before its @',
                b'3: address: the member "anna@x@y.org" is not a mail '
                b'address: it holds more than one @']),
            (b'm@x.org,"Berg\n', [
                b'1: quote: the description "\\"Berg" holds a double quote: '
                b'quotes are kept as they stand, and a comma between them '
                b'separates fields']),
            (b"Ann@X.org\nann@x.ORG\n", [
                b'2: duplicate: the member "ann@x.ORG" is the member of line '
                b'1 too, letter case aside']),
            (b"m@x.org,a\rb\n", [
                b'1: cr: carriage returns without a line feed were dropped '
                b'from "m@x.org,ab" (lines that end in CR alone run together '
                b'as one)']),
            (b"m@x.org\n\x1aold@x.org\r\n", [
                b'2: end-of-data: a Ctrl-Z byte ends the data here: the 11 '
                b'bytes after it are never read: "old@x.org\\x0D\\x0A"']),
            (b"\xff\xfea\x00", [
                b'1: encoding: the list begins with FF FE, the mark of UTF-16 '
                b'text: the conversion refuses it, so it is not examined '
                b'further']),
        ]
        for data, findings in cases:
            with self.subTest(data=data):
                self.write("in.csv", data)
                result = self.run_rostrix("--check", "in.csv")
                lines = result.out.split(b"\r\n")[:-2]
                self.assertEqual(lines, [b"in.csv:" + f for f in findings])
                self.assertEqual(result.status, 1)

    def test_from_standard_input_a_list_file_is_converted_all_the_same(self):
        # The conversion looks at the start of a named disk file only.
        data = b"# Quorvex List Membership File for list 'x.zkt'\r\n"
        result = self.run_rostrix("--check", stdin=data)
        self.assertEqual(
            result.out,
            b'(standard input):1: cause: 1 line begins with # (first "# '
            b'Quorvex List Membership File for list "...): the conversion '
            b'makes each a member: delete them\r\n'
            b'(standard input):1: not-a-list: the list begins as a list '
            b'membership file does ("# Quorvex List Membership File for list '
            b'"...): from standard input or a pipe the conversion converts '
            b'it all the same, its first line a member\r\n'
            b'(standard input):1: address: the member "# Quorvex List '
            b'Membership File for list "... is not a mail address: it holds a '
            b'blank\r\n' +
            summary(b"(standard input)", 1, 1, 0, 3,
                    b"1 cause, 1 not-a-list, 1 address"))
        # An empty input name at the prompt: the list follows the answers.
        converted = self.run_rostrix(stdin=b"\nout.zkt\n" + data)
        self.assertTrue(converted.out.endswith(counted(1)), converted.out)
        self.assertEqual(self.read("out.zkt").split(b"\r\n")[1][:3], b"A\t#")


class Limits(RostrixTest):
    """At most ten findings of a kind per list, then how many more;
    --check=all prints every one."""

    def test_ten_of_a_kind_then_how_many_more_and_all_with_check_all(self):
        data = b"".join(b"m%02d@x.org,M,z,maybe\n" % i for i in range(25))
        self.write("in.csv", data)
        shown = self.run_rostrix("--check", "in.csv")
        every = self.run_rostrix("--check=all", "in.csv")
        self.assertEqual((shown.status, every.status), (1, 1))
        for result, printed in ((shown, 10), (every, 25)):
            for kind in (b"mode", b"flag"):
                lines = re.findall(rb"^in\.csv:(\d+): %s: " % kind,
                                   result.out, re.M)
                self.assertEqual([int(n) for n in lines],
                                 list(range(1, printed + 1)))
        self.assertTrue(shown.out.endswith(
            b"in.csv: mode: 15 more not shown (rostrix --check=all shows "
            b"every finding)\r\n"
            b"in.csv: flag: 15 more not shown (rostrix --check=all shows "
            b"every finding)\r\n" +
            summary(b"in.csv", 25, 25, 0, 50, b"25 mode, 25 flag")),
            shown.out[-400:])
        self.assertTrue(every.out.endswith(
            b"in.csv:25: flag: the flag D field \"maybe\" begins with "
            b"neither y nor n: it counts as no\r\n" +
            summary(b"in.csv", 25, 25, 0, 50, b"25 mode, 25 flag")))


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
            checked = self.run_rostrix("--check=all", "in.csv")
            with self.subTest(round=round_number, data=data):
                count = int(re.search(rb"(\d+) Records converted",
                                      converted.out).group(1))
                members = int(re.search(rb", (\d+) members,",
                                        checked.out).group(1))
                self.assertEqual(members, count)
                # Lines whose conversion the check says something about;
                # an address or a duplicate is not changed by it.
                reported = {int(n) for n in re.findall(
                    rb"^in\.csv:(\d+): (?!address|duplicate|cause)",
                    checked.out, re.M)}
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
