"""Names outside ASCII, as each system holds them.

Windows opens files by names in the ANSI code page (1252 here), while its
console reads and shows text in the console's code page (437 here), and the
command line comes as Unicode, of which the ANSI line holds a nearest fit
where it lacks a character. On Linux a name is its bytes throughout, and the
same cases show that nothing is converted there.

The console cases need standard input to be a console. On Linux that is a
pseudo-terminal; under Wine a pseudo-terminal as standard input makes Wine
open a console of its own on it, whose code page is that of the Wine locale
(tests/windows.sh sets LC_ALL=C.UTF-8: ANSI 1252, OEM 437, file names in
UTF-8 on the Unix side), and which takes what is typed as UTF-8 and shows
what the program writes in UTF-8.
"""

import fcntl
import os
import pty
import re
import resource
import select
import signal
import struct
import subprocess
import termios
import time
import unittest

from harness import (ASK_IN, ASK_OUT, QUESTION, RUNNER, USAGE, WINDOWS,
                     RostrixTest, counted, header, member, program)

DATA = b"alice@example.org\n"
OLD = b"old contents\r\n"
CONVERTED = member(b"A", b"alice@example.org")

# What the program holds for a name, in the ANSI code page on Windows and as
# its UTF-8 bytes on Linux.
ANSI = "cp1252" if WINDOWS else "utf-8"


def held(name):
    return name.encode(ANSI)


def not_representable(name):
    return b"ERROR -- File name not representable:  " + name + b"\r\n"


class CommandLineNames(RostrixTest):
    """A name the ANSI code page cannot hold would open the file of its
    nearest fit (an omega as an O): it is refused before any file is
    touched. On Linux such a name is as good as any."""

    def test_names_outside_the_ansi_code_page(self):
        cases = [
            # arguments, the name Windows refuses as the ANSI line holds it,
            # the list file Linux writes
            (["-O", "in.csv", "Ωmega.zkt"], b"Omega.zkt", "Ωmega.zkt"),
            (["Łódź.csv", "out.zkt"], "Lódz.csv".encode("cp1252"), "out.zkt"),
            (["--check", "in.csv", "Ωmega.csv"], b"Omega.csv", None),
        ]
        nearest_fits = ("Omega.zkt", "Omega.csv", "Lódz.csv")
        for args, refused, written in cases:
            with self.subTest(args=args):
                for name in ("in.csv", "Łódź.csv", "Ωmega.csv"):
                    self.write(name, DATA)
                for name in nearest_fits:
                    self.write(name, OLD)
                for name in ("Ωmega.zkt", "out.zkt"):
                    if self.exists(name):
                        os.remove(self.path(name))
                result = self.run_rostrix(*args)
                if WINDOWS:
                    self.assertEqual(result.out, not_representable(refused))
                    self.assertEqual(result.status, 123)
                    self.assertFalse(self.exists("Ωmega.zkt"))
                    self.assertFalse(self.exists("out.zkt"))
                else:
                    self.assertEqual(result.status, 0)
                    if written:
                        self.assertEqual(self.read(written),
                                         header(held(written)) + CONVERTED)
                for name in nearest_fits:
                    self.assertEqual(self.read(name), OLD)

    def test_accented_names_the_ansi_code_page_holds(self):
        self.write("café.csv", DATA)
        result = self.run_rostrix("café.csv", "Müller.zkt")
        self.assertEqual(result.out, b"\r\n" + counted(1))
        self.assertEqual(self.read("Müller.zkt"),
                         header(held("Müller.zkt")) + CONVERTED)
        missing = self.run_rostrix("résumé.csv", "out.zkt")
        self.assertEqual(missing.out, b"ERROR -- File not found:  " +
                         held("résumé.csv") + b"\r\n")


class RedirectedNames(RostrixTest):
    """Names read from a pipe or a file keep their bytes: a script that
    writes the ANSI bytes of a name gets that name."""

    def test_piped_name_is_taken_byte_for_byte(self):
        # 0x82 is a low quotation mark in code page 1252 (an e acute in the
        # console's 437): the file of that name on Windows, of that byte on
        # Linux.
        if WINDOWS:
            self.write("caf\u201a.csv", DATA)
        else:
            with open(os.path.join(self.dir.encode(), b"caf\x82.csv"),
                      "wb") as f:
                f.write(DATA)
        result = self.run_rostrix(stdin=b"caf\x82.csv\nout.zkt\n")
        self.assertEqual(result.out, USAGE + ASK_IN + ASK_OUT + b"\r\n" +
                         counted(1))
        self.assertEqual(self.read("out.zkt"), header(b"out.zkt") + CONVERTED)


class ConsoleRun:
    """What one run of the program at a console left: the status, the
    screen's text (without the console's drawing codes and CRs) and, when
    standard output was a pipe, its bytes."""

    def __init__(self, status, screen, out):
        self.status = status
        self.out = out
        self.text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\r", b"", screen)

    def shows(self, line):
        """Whether the screen shows `line` (text) ending a line."""
        return (line + "\n").encode("utf-8") in self.text


def limit_file_size():
    size = 64 * 1024 * 1024
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


def readable(fd):
    return bool(select.select([fd], [], [], 0.1)[0])


def run_console(command, typed, cwd, pipe_output=False, timeout=30):
    """Runs `command` with a pseudo-terminal as standard input (and as
    standard output too, unless `pipe_output`), types `typed` once the
    console is ready, and waits for the end: in a session of its own,
    killed whole when `timeout` seconds pass, under a file-size limit."""
    master, slave = pty.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ,
                struct.pack("HHHH", 50, 200, 0, 0))  # no line wraps
    out = subprocess.PIPE if pipe_output else slave
    process = subprocess.Popen(
        command, stdin=slave, stdout=out, stderr=subprocess.DEVNULL, cwd=cwd,
        start_new_session=True, preexec_fn=limit_file_size)
    os.close(slave)
    deadline = time.monotonic() + timeout
    try:
        if WINDOWS:
            # Wine's console takes the terminal over (canonical mode off)
            # before it reads the keys; typed earlier they would reach it
            # as cooked lines.
            while (termios.tcgetattr(master)[3] & termios.ICANON and
                   process.poll() is None):
                if time.monotonic() > deadline:
                    raise AssertionError("no console came up")
                time.sleep(0.05)
        os.write(master, typed)
        screen = b""
        while process.poll() is None or readable(master):
            if time.monotonic() > deadline:
                raise AssertionError("timed out; the screen: %r" % screen)
            if readable(master):
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the terminal's last user has gone
                    break
                if not chunk:
                    break
                screen += chunk
        piped = process.stdout.read() if pipe_output else b""
        return ConsoleRun(process.wait(timeout=5), screen, piped)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        if process.stdout:
            process.stdout.close()
        os.close(master)


class ConsoleNames(RostrixTest):
    """Names typed at a console and names shown on it.

    A console reads what is typed in its own code page; the program
    converts a typed name into the ANSI code page before it opens the file,
    and converts the names it shows back into the console's code page."""

    @classmethod
    def setUpClass(cls):
        if WINDOWS:
            # The conversion is only seen where the two code pages differ.
            chcp = run_console(RUNNER + ["cmd", "/c", "chcp"], b"",
                               os.getcwd())
            if not chcp.shows("Active code page: 437"):
                raise AssertionError("the Wine console's code page is not "
                                     "437: %r" % chcp.text)

    def run_at_console(self, typed, *args, pipe_output=False):
        """Runs the program with the keys `typed` (Enter as CR, as a
        terminal sends it)."""
        return run_console(program() + list(args), typed.encode("utf-8"),
                           self.dir, pipe_output)

    def test_typed_names_open_the_right_files(self):
        # Standard output a pipe: the typed names are converted, the names
        # written to the pipe are the ANSI bytes, as in the list's header.
        self.write("café.csv", DATA)
        self.write("café.zkt", OLD)
        run = self.run_at_console("café.csv\rcafé.zkt\ry\r", pipe_output=True)
        exists = b"ERROR -- File Exists:  " + held("café.zkt") + b"\r\n"
        self.assertEqual(run.out, USAGE + ASK_IN + ASK_OUT + exists +
                         QUESTION + b"\r\n" + counted(1))
        self.assertEqual(run.status, 0)
        self.assertEqual(self.read("café.zkt"),
                         header(held("café.zkt")) + CONVERTED)

    def test_names_shown_on_the_console(self):
        self.write("café.csv", DATA)
        self.write("Müller.zkt", OLD)
        cases = [
            # typed, the line the screen must show, status
            ("résumé.csv\rout.zkt\r",
             "ERROR -- File not found:  résumé.csv", 2),
            ("café.csv\rMüller.zkt\rn\r",
             "ERROR -- File Exists:  Müller.zkt", 0),
        ]
        for typed, line, status in cases:
            with self.subTest(typed=typed):
                run = self.run_at_console(typed)
                self.assertTrue(run.shows(line), run.text)
                self.assertEqual(run.status, status)
                self.assertEqual(self.read("Müller.zkt"), OLD)
                self.assertFalse(self.exists("out.zkt"))

    def test_a_typed_name_the_ansi_code_page_cannot_hold(self):
        # The console's 437 has an omega, 1252 has none.
        self.write("in.csv", DATA)
        self.write("Omega.zkt", OLD)
        run = self.run_at_console("in.csv\rΩmega.zkt\r")
        if WINDOWS:
            self.assertTrue(
                run.shows("ERROR -- File name not representable:  ?mega.zkt"),
                run.text)
            self.assertEqual(run.status, 123)
            self.assertFalse(self.exists("Ωmega.zkt"))
        else:
            self.assertEqual(run.status, 0)
            self.assertEqual(self.read("Ωmega.zkt"),
                             header(held("Ωmega.zkt")) + CONVERTED)
        self.assertEqual(self.read("Omega.zkt"), OLD)

    def test_a_dragged_path_in_quotes(self):
        # A path dragged into a console window arrives in double quotes. A
        # Windows name holds no quote, so they go; on Linux they are part of
        # the name.
        self.write("my café.csv", DATA)
        path = self.path("my café.csv")
        if WINDOWS:
            path = "Z:" + path.replace("/", "\\")  # Wine's drive for /
        typed = '"%s"\rout.zkt\r' % path
        run = self.run_at_console(typed)
        if WINDOWS:
            self.assertEqual(run.status, 0)
            self.assertEqual(self.read("out.zkt"),
                             header(b"out.zkt") + CONVERTED)
        else:
            self.assertEqual(run.status, 2)
            self.assertFalse(self.exists("out.zkt"))


if __name__ == "__main__":
    unittest.main()
