"""rostrix --columns: exports converted as they are, read by the columns the
user names, and the check of an export; from the built program."""

import os
import random
import re
import unittest

from harness import (ASK_IN, ASK_OUT, QUESTION, RUNNER, SOURCE, USAGE,
                     WINDOWS, RostrixTest, counted, header, member)

HEAD = header(b"out.zkt")
BAD = b"ERROR -- Bad column list:  "
NO_SUCH = b"ERROR -- No such column:  "

# Exports in the shapes the tools that make them write.
AUDIENCE = (
    b"\xef\xbb\xbf\"Email Address\",\"First Name\",\"Last Name\","
    b"\"Address\",\"Phone Number\",\"MEMBER_RATING\",\"OPTIN_TIME\","
    b"\"TAGS\"\r\n"
    b"\"anna.berg@example.org\",\"Anna\",\"Berg\",\"Storgatan 1, Lund\","
    b"\"\",\"2\",\"2024-01-05 10:00:00\",\"\"\r\n"
    b"\"luc.dubois@example.org\",\"Luc\",\"Dubois\",\"\",\"\",\"4\","
    b"\"2024-02-11 09:30:00\",\"\"\"vip\"\"\"\r\n"
    b"\"ivana.novak@example.org\",\"\",\"Novak\",\"\",\"\",\"1\",\"\","
    b"\"\"\r\n")
AUDIENCE_LIST = (
    member(b"A", b"anna.berg@example.org", b"Anna Berg") +
    member(b"A", b"luc.dubois@example.org", b"Luc Dubois") +
    member(b"A", b"ivana.novak@example.org", b"Novak"))

GROUPS = (
    b"Members of the Hiking club group\n"
    b"Email address,Nickname,Group status,Email preference,"
    b"Posting permissions,Join year,Join month,Join day\n"
    b"ana@example.org,Ana V\xc3\xa1squez,member,No email,allowed,2023,4,1\n"
    b"xu@example.org,,owner,Digest,allowed,2021,1,9\n")
GROUPS_LIST = (
    member(b"A", b"ana@example.org", b"Ana V\xc3\xa1squez") +
    member(b"A", b"xu@example.org"))

CONTACT_COLUMNS = [
    b"First Name", b"Middle Name", b"Last Name", b"Title", b"Suffix",
    b"Initials", b"Web Page", b"Gender", b"Birthday", b"Anniversary",
    b"Location", b"Language", b"Internet Free Busy", b"Notes",
    b"E-mail Address", b"E-mail 2 Address", b"E-mail 3 Address",
    b"Primary Phone", b"Home Phone"]


def contact(first, last, address, notes=b""):
    cells = [first, b"", last] + [b""] * 10 + [notes, address] + [b""] * 4
    return b",".join(b"\"" + cell + b"\"" for cell in cells) + b"\r\n"


CONTACTS = (
    b",".join(b"\"" + name + b"\"" for name in CONTACT_COLUMNS) + b"\r\n" +
    contact(b"Mei", b"Xu", b"mei.xu@example.org",
            b"met at the fair,\r\nsays \"\"hi\"\"") +
    contact(b"Olle", b"Berg", b"") +
    contact(b"Dana", b"Voss", b"dana@example.org"))
CONTACTS_LIST = (
    member(b"A", b"mei.xu@example.org", b"Mei Xu") +
    member(b"A", b"dana@example.org", b"Dana Voss"))

SPREADSHEET = (
    b"Email;Name;Delivery;Amount\r\n"
    b"kim@example.org;\"Berg, Kim\";digest;3,50\r\n"
    b"lo@example.org;Lo \"Lolo\" Ek;;12,00\r\n")
SPREADSHEET_LIST = (
    member(b"D", b"kim@example.org", b"Berg, Kim") +
    member(b"A", b"lo@example.org", b"Lo \"Lolo\" Ek"))

HEADERLESS = (
    b"\"ann@example.org\",\"Berg, Ann\",\"D\",\"Y\",\"N\"\n"
    b"\"bo@example.org\",\"\",\"\",\"\",\"yes\"\n")
HEADERLESS_LIST = (
    member(b"D", b"ann@example.org", b"Berg, Ann", b"D-") +
    member(b"A", b"bo@example.org", b"", b"-N"))


def converted_count(out):
    return int(re.search(rb"(\d+) Records converted", out).group(1))


class Options(RostrixTest):
    """Where --columns may stand, and that nothing changes without it."""

    def test_option_rules(self):
        data = b"mail,name\nann@x,Ann\n"
        ann = HEAD + member(b"A", b"ann@x", b"Ann")
        cases = [
            # arguments; console output; status; out.zkt afterwards (None:
            # as it was). out.zkt exists before each run; standard input
            # answers the question with y, or types both names and y.
            (["--columns=mail,name", "-O", "in.csv", "out.zkt"],
             b"\r\n" + counted(1), 0, ann),
            (["-O", "--columns=mail,name", "in.csv", "out.zkt"],
             b"\r\n" + counted(1), 0, ann),
            (["--columns=mail,name", "in.csv", "out.zkt"],
             b"ERROR -- File Exists:  out.zkt\r\n" + QUESTION + b"\r\n" +
             counted(1), 0, ann),
            # a repeated option is a name
            (["--columns=mail", "--columns=name", "in.csv"],
             b"ERROR -- File not found:  --columns=name\r\n", 2,
             None),
            (["-O", "--columns=mail", "-O", "in.csv"],
             b"ERROR -- File not found:  -O\r\n", 2, None),
            # after a name it is a name
            (["in.csv", "--columns=mail", "out.zkt"],
             USAGE + ASK_IN + ASK_OUT + b"ERROR -- File Exists:  out.zkt\r\n" +
             QUESTION + b"\r\n" + counted(2), 0,
             HEAD + member(b"A", b"mail", b"name") + member(b"A", b"ann@x",
                                                            b"Ann")),
            # --columns without '=' is no option
            (["--columns", "in.csv"],
             b"ERROR -- File not found:  --columns\r\n", 2, None),
        ]
        for args, console, status, after in cases:
            with self.subTest(args=args):
                self.write("in.csv", data)
                self.write("out.zkt", b"old\r\n")
                typed = b"in.csv\nout.zkt\ny\n" if USAGE in console else b"y\n"
                result = self.run_rostrix(*args, stdin=typed)
                self.assertEqual((result.out, result.status),
                                 (console, status))
                self.assertEqual(self.read("out.zkt"),
                                 b"old\r\n" if after is None else after)

    def test_without_columns_nothing_changes(self):
        self.write("in.csv", SPREADSHEET)
        result = self.run_rostrix("-O", "in.csv", "out.zkt")
        self.assertEqual(result.out, b"\r\n" + counted(3))
        self.assertEqual(self.read("out.zkt"), HEAD + member(
            b"A", b"Email;Name;Delivery;Amount") + member(
            b"A", b"kim@example.org;\"Berg", b" Kim\";digest;3") + member(
            b"A", b"lo@example.org;Lo \"Lolo\" Ek;;12", b"00"))

    def test_check_takes_columns_but_no_overwrite_option(self):
        self.write("in.csv", b"mail\nann@x.org\n")
        self.write("-O", b"mail\n")
        result = self.run_rostrix("--check", "--columns=mail", "-O", "in.csv")
        self.assertEqual(result.out,
                         b"-O: 1 lines, 0 members, 0 empty records skipped, "
                         b"0 findings\r\n"
                         b"in.csv: 2 lines, 1 members, 0 empty records "
                         b"skipped, 0 findings\r\n")
        self.assertEqual(result.status, 0)


    def test_help_shows_the_forms(self):
        result = self.run_rostrix("--help")
        self.assertEqual(result.status, 0)
        for words in [b"rostrix --columns=COLUMNS [-O] [INPUT [OUTPUT]]\r\n",
                      b"rostrix --check[=all] --columns=COLUMNS [LIST ...]\r\n",
                      b"--columns=\"Email Address,First Name+Last Name\"",
                      b" 87 a bad column list"]:
            self.assertIn(words, result.out)


class Refusals(RostrixTest):
    """A bad column list before any file is opened, a missing column before
    the output file is looked at: status 87 and nothing touched."""

    def assertUntouched(self):
        self.assertEqual(sorted(os.listdir(self.dir)), ["in.csv", "out.zkt"])
        self.assertEqual(self.read("out.zkt"), b"old\r\n")
        self.assertEqual(self.read("in.csv"), AUDIENCE)

    def test_bad_column_lists(self):
        for text in ["", " ", "1,2,3,4,5,6", "Email,,,,,", ",Name", "0",
                     "Email,00", "Email,First++Last", "+Email",
                     "Email,First+"]:
            for names in (["in.csv", "out.zkt"], ["missing.csv"], []):
                with self.subTest(text=text, names=names):
                    self.write("in.csv", AUDIENCE)
                    self.write("out.zkt", b"old\r\n")
                    result = self.run_rostrix("--columns=" + text, *names,
                                              stdin=b"in.csv\nout.zkt\n")
                    self.assertEqual(result.out, BAD + text.encode() + b"\r\n")
                    self.assertEqual(result.status, 87)
                    self.assertUntouched()
        result = self.run_rostrix("--check", "--columns=0", "in.csv")
        self.assertEqual((result.out, result.status), (BAD + b"0\r\n", 87))

    def test_no_such_column(self):
        audience_columns = (
            b"Columns of line 1:  1 \"Email Address\", 2 \"First Name\", "
            b"3 \"Last Name\", 4 \"Address\", 5 \"Phone Number\", "
            b"6 \"MEMBER_RATING\", 7 \"OPTIN_TIME\", 8 \"TAGS\"\r\n")
        cases = [
            # data, column list, console output
            (AUDIENCE, "Email,First Name", NO_SUCH + b"Email\r\n" +
             audience_columns),
            (AUDIENCE, "email address,First Name+ Surname",
             NO_SUCH + b"Surname\r\n" + audience_columns),
            # the header must be among the first ten non-empty records
            (b"\n" + b"title\n" * 10 + b"Email\nann@x\n", "Email",
             NO_SUCH + b"Email\r\nColumns of line 2:  1 \"title\"\r\n"),
            (b"\r\n \r\n", "Email",
             NO_SUCH + b"Email\r\nThe input holds no record.\r\n"),
        ]
        for data, columns, console in cases:
            for options in ([], ["-O"]):
                with self.subTest(columns=columns, data=data[:20],
                                  options=options):
                    self.write("in.csv", data)
                    self.write("out.zkt", b"old\r\n")
                    result = self.run_rostrix("--columns=" + columns,
                                              *options, "in.csv", "out.zkt")
                    self.assertEqual((result.out, result.status),
                                     (console, 87))
                    self.assertEqual(self.read("out.zkt"), b"old\r\n")
                    self.assertEqual(sorted(os.listdir(self.dir)),
                                     ["in.csv", "out.zkt"])
        # an output that does not exist is not created
        os.remove(self.path("out.zkt"))
        result = self.run_rostrix("--columns=Email", "in.csv", "out.zkt")
        self.assertEqual(result.status, 87)
        self.assertFalse(self.exists("out.zkt"))

    def test_a_list_membership_file_is_still_refused(self):
        self.write("old.zkt", HEAD + member(b"A", b"ann@x"))
        result = self.run_rostrix("--columns=1", "old.zkt", "out.zkt")
        self.assertEqual((result.out, result.status),
                         (b"ERROR -- Not a member list:  old.zkt\r\n", 13))


class Exports(RostrixTest):
    """Whole exports as their tools write them, converted and checked."""

    def convert(self, data, columns):
        self.write("in.csv", data)
        result = self.run_rostrix("-O", "--columns=" + columns, "in.csv",
                                  "out.zkt")
        self.assertEqual(result.status, 0, result.out)
        return result, self.read("out.zkt")

    def assertConvertsTo(self, cases, columns):
        """Each export of `cases` gives the member lines with it."""
        for data, lines in cases:
            with self.subTest(data=data):
                _, out = self.convert(data, columns)
                self.assertEqual(out, HEAD + lines)

    def test_exports_of_common_tools(self):
        cases = [
            # export, column list, member lines
            (AUDIENCE, "Email Address,First Name+Last Name", AUDIENCE_LIST),
            (GROUPS, "Email address,Nickname", GROUPS_LIST),
            (CONTACTS, "E-mail Address,First Name+Last Name", CONTACTS_LIST),
            # numbers alone: no header, every line is data
            (CONTACTS, "15,1+3",
             member(b"A", b"E-mail Address", b"First Name Last Name") +
             CONTACTS_LIST),
            (SPREADSHEET, "Email,Name,Delivery", SPREADSHEET_LIST),
            (HEADERLESS, "1,2,3,4,5", HEADERLESS_LIST),
        ]
        for data, columns, lines in cases:
            with self.subTest(columns=columns, data=data[:30]):
                result, out = self.convert(data, columns)
                self.assertEqual(out, HEAD + lines)
                self.assertEqual(result.out,
                                 b"\r\n" + counted(lines.count(b"\r\n")))

    def test_quoting(self):
        cases = [
            # export (columns 1,2), member lines
            (b"\"a@x\",\"Berg, \"\"Anna\"\"\"\n",
             member(b"A", b"a@x", b"Berg, \"Anna\"")),
            # a record over several lines
            (b"a@x,\"two\r\nlines\nhere\"\nb@x,c\n",
             member(b"A", b"a@x", b"two lines here") +
             member(b"A", b"b@x", b"c")),
            # text after the closing quote is kept as it stands
            (b"\"a\"@x,\"Ann\"a \"B\"\n", member(b"A", b"a@x", b"Anna \"B\"")),
            # a quote in a cell that did not begin with one is a character
            (b"a\"b@x,Ann \"Bee\" Berg\n",
             member(b"A", b"a\"b@x", b"Ann \"Bee\" Berg")),
            # a quote still open at the end of the data ends the cell there
            (b"a@x,\"open, still\nopen\n", member(b"A", b"a@x",
                                                   b"open, still open")),
            (b"a@x,b\nc@x,\"", member(b"A", b"a@x", b"b") +
             member(b"A", b"c@x")),
        ]
        self.assertConvertsTo(cases, "1,2")

    def test_separator_of_the_first_line_that_holds_one(self):
        cases = [
            (b"a@x;b,c;d\n", member(b"D", b"a@x", b"b,c")),
            (b"a@x\tb;c\td\n", member(b"D", b"a@x", b"b;c")),
            (b"a@x,b;c\n", member(b"A", b"a@x", b"b;c")),  # tie: comma
            (b"a@x;b\tc\n", member(b"A", b"a@x", b"b c")),  # tie: semicolon
            (b"\"a,b,c\";d;e\n", member(b"A", b"a,b,c", b"d")),
            (b"just a title\n\nm@x;n;v\n",
             member(b"A", b"just a title") + member(b"V", b"m@x", b"n")),
            (b"one\n\"t,w,o\"\n", member(b"A", b"one") +
             member(b"A", b"t,w,o")),
        ]
        self.assertConvertsTo(cases, "1,2,3")

    def test_blanks_trimmed_made_and_records_skipped(self):
        data = (b" a@x \t, \t Anna\tBerg  ,,\n"   # TAB inside: a blank
                b"\n"                               # a blank line
                b" , , \n"                          # a row of empty cells
                b",Nobody\n"                        # no member
                b"\"b@x\",\"\r\nBo\r\nEk\r\n\"\n"   # line ends: blanks
                b"\xef\xbb\xbfc@x\n")               # a mark past the start
        _, out = self.convert(data, "1,2")
        self.assertEqual(out, HEAD + member(b"A", b"a@x", b"Anna Berg") +
                         member(b"A", b"b@x", b"Bo Ek") +
                         member(b"A", b"\xef\xbb\xbfc@x"))

    def test_description_cut_to_255_bytes_at_a_utf8_sequence(self):
        cases = [
            (b"a" * 300, b"a" * 255),
            (b"a" * 254 + "é".encode() + b"tail", b"a" * 254),
            (b"a" * 253 + "€".encode() + b"tail", b"a" * 253),
            (b"a" * 252 + "😀".encode() + b"tail", b"a" * 252),
            (b"a" * 253 + "é".encode() + b"tail", b"a" * 253 + "é".encode()),
            (b"\x80" * 300, b"\x80" * 255),  # no UTF-8: cut where it falls
        ]
        for description, kept in cases:
            with self.subTest(size=len(description), end=description[-8:]):
                _, out = self.convert(b"m@x,\"" + description + b"\",d\n",
                                      "1,2,3")
                self.assertEqual(out, HEAD + member(b"D", b"m@x", kept))
        # a join is cut after it is made
        _, out = self.convert(b"m@x," + b"f" * 200 + b"," + b"l" * 200 + b"\n",
                              "1,2+3")
        self.assertEqual(out, HEAD + member(b"A", b"m@x",
                                            b"f" * 200 + b" " + b"l" * 54))

    def test_quote_never_closed_in_the_description(self):
        # The cell runs to the end of the data, over rows that a user meant
        # as members: one member, its description the cut of all of it, and
        # the check says how long it was.
        rows = b"".join(b"m%d@example.org,Name %d\t,digest\r\n" % (i, i)
                        for i in range(3000))
        data = b"Email,Name,Delivery\r\na@x.org,\"never closed\r\n" + rows
        whole = (b"never closed\n" + rows.rstrip()).replace(
            b"\r\n", b"\n").replace(b"\n", b" ").replace(b"\t", b" ")
        self.assertGreater(len(whole), 100000)
        result, out = self.convert(data, "Email,Name,Delivery")
        self.assertEqual(out, HEAD + member(b"A", b"a@x.org", whole[:255]))
        self.assertEqual(result.out, b"\r\n" + counted(1))
        self.write("in.csv", data)
        result = self.run_rostrix("--check", "--columns=Email,Name,Delivery",
                                  "in.csv")
        self.assertIn(b"in.csv:2: cut: the description \"" + whole[:40] +
                      b"\"... is %d bytes long: it is cut to its first 255"
                      b"\r\n" % len(whole), result.out)
        self.assertIn(b"in.csv:2: open-quote: ", result.out)
        self.assertIn(b"in.csv: 3002 lines, 1 members, ", result.out)

    def test_export_on_standard_input_follows_the_dialogue(self):
        self.write("out.zkt", b"old\r\n")
        result = self.run_rostrix(
            "--columns=Email", stdin=b"\nout.zkt\nyes\nEmail\nann@x\n")
        self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT +
                         b"ERROR -- File Exists:  out.zkt\r\n" + QUESTION +
                         b"\r\n" + counted(1))
        self.assertEqual(self.read("out.zkt"), HEAD + member(b"A", b"ann@x"))

    def test_shipped_example(self):
        # A copy here: the clone's own path may be longer than a name may be.
        with open(os.path.join(SOURCE, "examples", "audience.csv"), "rb") as f:
            self.write("audience.csv", f.read())
        result = self.run_rostrix(
            "--columns=Email Address,First Name+Last Name", "audience.csv",
            "out.zkt")
        self.assertEqual(result.status, 0)
        out = self.read("out.zkt")
        self.assertEqual(result.out, b"\r\n" + counted(out.count(b"\r\n") - 1))
        self.assertGreater(out.count(b"\r\n"), 3)
        self.assertNotIn(b"Email Address", out)


class AccentedNames(RostrixTest):
    """A column name outside ASCII. Windows hands the program its command
    line in the ANSI code page (1252 here: é is one byte), while an export
    saved as UTF-8 spells the name in UTF-8 (é in two bytes) and one saved
    in the ANSI code page as the command line does: on Windows both have
    the column. On Linux the name is its bytes, UTF-8 as typed here, and
    only the UTF-8 export has it."""

    COLUMNS = "--columns=E-mail,Prénom"
    # The name as the program holds it, and so prints it.
    TYPED = "Prénom".encode("cp1252" if WINDOWS else "utf-8")

    def test_exports_saved_as_utf8_and_in_the_ansi_code_page(self):
        cases = [
            # export, member lines, or None where the name is not found
            (b"\xef\xbb\xbf\"E-mail\",\"Pr\xc3\xa9nom\",\"Nom\"\r\n"
             b"\"zoe@example.org\",\"Zo\xc3\xab\",\"L\xc3\xa9ger\"\r\n",
             member(b"A", b"zoe@example.org", b"Zo\xc3\xab")),
            (b"E-mail;Pr\xe9nom;Nom\r\nzoe@example.org;Zo\xeb;L\xe9ger\r\n",
             member(b"A", b"zoe@example.org", b"Zo\xeb") if WINDOWS
             else None),
            (b"E-mail,Pr\xc3\xa9nomme\r\nzoe@example.org,Zo\xc3\xab\r\n",
             None),
        ]
        for data, lines in cases:
            with self.subTest(data=data):
                self.write("in.csv", data)
                self.write("out.zkt", b"old\r\n")
                result = self.run_rostrix("-O", self.COLUMNS, "in.csv",
                                          "out.zkt")
                checked = self.run_rostrix("--check", self.COLUMNS, "in.csv")
                if lines is None:
                    self.assertEqual(result.status, 87)
                    self.assertTrue(result.out.startswith(
                        NO_SUCH + self.TYPED + b"\r\nColumns of line 1:  "),
                        result.out)
                    self.assertEqual(self.read("out.zkt"), b"old\r\n")
                    self.assertIn(b": no-such-column: ", checked.out)
                else:
                    self.assertEqual((result.out, result.status),
                                     (b"\r\n" + counted(1), 0))
                    self.assertEqual(self.read("out.zkt"), HEAD + lines)
                    self.assertEqual(checked.status, 0, checked.out)


class Check(RostrixTest):
    """The check of an export: what the reading does, record by record."""

    def test_findings_of_an_export(self):
        self.write("in.csv", GROUPS[:33] + b"\n" + GROUPS[33:] +
                   b"\"dup@x.org\",\"two\nlines\",x\n"
                   b",no member\n"
                   b"DUP@x.org,\"" + b"d" * 300 + b"\"\n"
                   b"last@x.org,\"never closed\n")
        result = self.run_rostrix("--check", "--columns=Email address,"
                                  "Nickname,Group status", "in.csv")
        self.assertEqual(
            result.out,
            b"in.csv:1: skipped: the record \"Members of the Hiking club "
            b"group\" stands before the header (line 3): it is skipped\r\n"
            b"in.csv:4: mode: the mode field \"member\" gives no mode: the "
            b"mode is A\r\n"
            b"in.csv:5: mode: the mode field \"owner\" gives no mode: the "
            b"mode is A\r\n"
            b"in.csv:6: blanks: line ends inside the description became "
            b"blanks: \"two lines\"\r\n"
            b"in.csv:8: skipped: the member column is empty: the record is "
            b"skipped (its description \"no member\")\r\n"
            b"in.csv:9: cut: the description \"" + b"d" * 40 + b"\"... is "
            b"300 bytes long: it is cut to its first 255\r\n"
            b"in.csv:9: duplicate: the member \"DUP@x.org\" is the member of "
            b"line 6 too, letter case aside\r\n"
            b"in.csv:10: open-quote: a double quote in this record is never "
            b"closed: its cell runs to the end of the data (the member "
            b"\"last@x.org\")\r\n"
            b"in.csv: 10 lines, 5 members, 0 empty records skipped, "
            b"8 findings (2 skipped, 2 mode, 1 open-quote, 1 blanks, 1 cut, "
            b"1 duplicate)\r\n")
        self.assertEqual(result.status, 1)

    def test_the_docs_name_every_kind_an_export_check_prints(self):
        """The README and the manual page list the kinds the check of an
        export can print; each kind it prints stands in both lists."""
        self.write("in.csv",
                   b"Email,Name,Mode,D\n"
                   b"Ann Berg <ann@x.org>,Ann,Dubois,true\n"
                   b"bo@x.org,\"Bo\x07\",z,y\n"
                   b"BO@x.org,\"two\nlines\",,\n"
                   b",no member\n"
                   b"cy@x.org,\"" + b"c" * 300 + b"\",\"never closed\n")
        result = self.run_rostrix("--check=all",
                                  "--columns=Email,Name,Mode,D", "in.csv")
        printed = set(re.findall(rb"^in\.csv:\d+: ([a-z-]+): ",
                                 result.out, re.M))
        self.assertTrue({b"address", b"mode-word", b"mode", b"flag",
                         b"control", b"duplicate", b"blanks", b"skipped",
                         b"cut", b"open-quote"} <= printed, printed)
        with open(os.path.join(SOURCE, "README.md"), "rb") as f:
            readme = f.read()
        readme = readme[readme.index(b"**Checking an export first.**"):]
        readme = readme[:readme.index(b"A named column")]
        with open(os.path.join(SOURCE, "doc", "rostrix.1"), "rb") as f:
            page = f.read().replace(b"\\-", b"-")
        page = page[page.index(b"reads each export the same way"):]
        page = page[:page.index(b"A named column")]
        for kind in printed:
            with self.subTest(kind=kind):
                self.assertRegex(readme, rb"`" + kind + rb"`")
                self.assertRegex(page, rb"\.BR? " + kind + rb"\b")

    def test_no_such_column_is_a_finding(self):
        self.write("in.csv", AUDIENCE)
        result = self.run_rostrix("--check", "--columns=Email", "in.csv")
        self.assertEqual(
            result.out,
            b"in.csv:1: no-such-column: no record among the first ten holds "
            b"the column \"Email\": the conversion refuses the list. Columns "
            b"of line 1:  1 \"Email Address\", 2 \"First Name\", "
            b"3 \"Last Name\", 4 \"Address\", 5 \"Phone Number\", "
            b"6 \"MEMBER_RATING\", 7 \"OPTIN_TIME\", 8 \"TAGS\"\r\n"
            b"in.csv: 4 lines, 0 members, 0 empty records skipped, "
            b"1 findings (1 no-such-column)\r\n")
        self.assertEqual(result.status, 1)

    def test_check_agrees_with_the_conversion(self):
        """On random exports the check counts the members the conversion
        writes; the fixtures above too."""
        rng = random.Random(18)
        pieces = [b"a", b"@", b"x", b"Email", b"Name", b",", b",", b";",
                  b"\t", b" ", b"\"", b"\"", b"\"\"", b"\n", b"\r\n", b"\r",
                  b"\xc3\xa9", b"d" * 130, b"y", b"N", b"\xef\xbb\xbf",
                  b"\x1a"]
        weights = [4] * (len(pieces) - 1) + [1]
        samples = [(AUDIENCE, "Email Address,First Name+Last Name"),
                   (GROUPS, "Email address,Nickname"),
                   (CONTACTS, "15,1+3"), (SPREADSHEET, "Email,Name,3"),
                   (HEADERLESS, "1,2,3,4,5")]
        for _ in range(10 if RUNNER else 60):
            data = b"".join(rng.choices(pieces, weights,
                                        k=rng.randrange(150)))
            columns = rng.choice(["1,2", "Email,Name+3,3,4,5", "2+1,,1",
                                  "Name,Email"])
            samples.append((data, columns))
        agreed = 0
        for data, columns in samples:
            with self.subTest(data=data, columns=columns):
                self.write("in.csv", data)
                converted = self.run_rostrix("-O", "--columns=" + columns,
                                             "in.csv", "out.zkt")
                checked = self.run_rostrix("--check", "--columns=" + columns,
                                           "in.csv")
                if converted.status == 87:
                    self.assertIn(b": no-such-column: ", checked.out)
                    continue
                self.assertEqual(converted.status, 0)
                members = int(re.search(rb", (\d+) members,",
                                        checked.out).group(1))
                self.assertEqual(members, converted_count(converted.out))
                agreed += members > 0
        # Most samples must have given members to compare.
        self.assertGreater(agreed, len(samples) // 2)


if __name__ == "__main__":
    unittest.main()
