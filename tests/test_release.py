"""The Windows release zip, as `cmake --build BUILD --target package` makes it.

The zip of the build tree must hold exactly the stripped rostrix.exe,
README.txt and LICENSE.txt with CR LF line ends, and the examples; a second
zip, from a fresh build tree of the same sources, must have the same bytes;
the program in it must carry the version resource and the manifest, and,
unpacked, must convert the example under Wine. Runs from CTest for a Windows
build, which sets ROSTRIX_BUILD, ROSTRIX_SOURCE, ROSTRIX_VERSION,
ROSTRIX_PACKAGE, ROSTRIX_TOOLCHAIN, ROSTRIX_OBJDUMP, ROSTRIX_RUNNER and
CMAKE. Without zip or wrestool the tests are skipped, except under CI.
"""

import calendar
import os
import re
import resource as resource_module
import signal
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

from harness import RUNNER, RUNS, SOURCE, counted, require_tools

BUILD = os.environ.get("ROSTRIX_BUILD", "")
VERSION = os.environ.get("ROSTRIX_VERSION", "")
PACKAGE = os.environ.get("ROSTRIX_PACKAGE", "")
TOOLCHAIN = os.environ.get("ROSTRIX_TOOLCHAIN", "")
OBJDUMP = os.environ.get("ROSTRIX_OBJDUMP", "objdump")
CMAKE = os.environ.get("CMAKE", "cmake")

EXAMPLES = sorted("examples/" + name
                  for name in os.listdir(os.path.join(SOURCE, "examples")))
ENTRIES = sorted(["LICENSE.txt", "README.txt", "rostrix.exe"] + EXAMPLES)

# The Windows versions the manifest declares, Vista to 10 and 11.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


def run(args, timeout=600, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=timeout, **kwargs)


def limit_file_size():
    size = 64 * 1024 * 1024
    resource_module.setrlimit(resource_module.RLIMIT_FSIZE, (size, size))


def run_program(args, cwd, timeout=60):
    """Runs the program through the runner in a session of its own, killed
    whole on timeout, under a file-size limit; the status and the output."""
    RUNS["runner" if RUNNER else "direct"] += 1
    process = subprocess.Popen(RUNNER + args, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, start_new_session=True,
                               preexec_fn=limit_file_size)
    try:
        out, _ = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise
    return process.returncode, out


def build_package(tree):
    result = run([CMAKE, "--build", tree, "--target", "package"])
    if result.returncode != 0:
        raise AssertionError("package: " +
                             (result.stdout + result.stderr).decode())
    with open(os.path.join(tree, os.path.basename(PACKAGE)), "rb") as f:
        return f.read()


def source_bytes(name):
    with open(os.path.join(SOURCE, name), "rb") as f:
        return f.read()


def commit_time():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    log = run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"])
    return int(log.stdout)


def pe_header(program):
    """The time stamp and the number of symbols from the COFF header of a PE
    file."""
    (pe,) = struct.unpack_from("<I", program, 0x3C)
    assert program[pe:pe + 4] == b"PE\0\0"
    stamp, _symbols_at, symbols = struct.unpack_from("<III", program, pe + 8)
    return stamp, symbols


def resource(program_path, kind):
    """Resource 1 of `kind` (16: version, 24: manifest), as wrestool gives
    it."""
    result = run(["wrestool", "-x", "--raw", "--type=%d" % kind, "--name=1",
                  program_path])
    if result.returncode != 0 or not result.stdout:
        raise AssertionError("wrestool: no resource of type %d: %s"
                             % (kind, result.stderr.decode()))
    return result.stdout


class ReleaseZipTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_tools("zip", "wrestool", "git")
        cls.zip_bytes = build_package(BUILD)
        scratch = tempfile.mkdtemp(prefix="rostrix-release-")
        cls.addClassCleanup(run, ["rm", "-rf", scratch])
        cls.unpacked = os.path.join(scratch, "unpacked")
        with zipfile.ZipFile(PACKAGE) as archive:
            cls.infos = archive.infolist()
            archive.extractall(cls.unpacked)
        cls.program_path = os.path.join(cls.unpacked, "rostrix.exe")
        with open(cls.program_path, "rb") as f:
            cls.program = f.read()

    def unpacked_bytes(self, name):
        with open(os.path.join(self.unpacked, name), "rb") as f:
            return f.read()

    def test_name_and_entries(self):
        width = "win64" if "x86_64" in os.path.basename(TOOLCHAIN) else "win32"
        self.assertEqual(os.path.basename(PACKAGE),
                         "rostrix-%s-%s.zip" % (VERSION, width))
        # Sorted, no folder entries, no extra fields (owners, Unix times),
        # every one dated to the last commit (DOS times go in 2 seconds).
        self.assertEqual([info.filename for info in self.infos], ENTRIES)
        epoch = commit_time()
        for info in self.infos:
            with self.subTest(entry=info.filename):
                self.assertEqual(info.extra, b"")
                self.assertLessEqual(
                    abs(calendar.timegm(info.date_time + (0, 0, -1)) - epoch),
                    1)
                mode = 0o755 if info.filename == "rostrix.exe" else 0o644
                self.assertEqual(info.external_attr >> 16, 0o100000 | mode)

    def test_texts_have_cr_lf_and_examples_are_unchanged(self):
        readme = self.unpacked_bytes("README.txt")
        licence = self.unpacked_bytes("LICENSE.txt")
        for name, text in (("README.txt", readme), ("LICENSE.txt", licence)):
            with self.subTest(name=name):
                self.assertTrue(text.endswith(b"\r\n"))
                self.assertNotRegex(text, rb"[^\r]\n|\r[^\n]")
        self.assertEqual(licence, source_bytes("LICENSE").replace(b"\n",
                                                                  b"\r\n"))
        self.assertTrue(readme.startswith(
            b"Rostrix %s for Windows\r\n" % VERSION.encode()))
        self.assertNotIn(b"@VERSION@", readme)
        for example in EXAMPLES:
            self.assertEqual(self.unpacked_bytes(example),
                             source_bytes(example), example)

    def test_program_is_stripped_and_has_no_time_stamp(self):
        # The 32-bit program keeps a string table for the long name of its
        # .eh_frame section, but no symbol.
        self.assertEqual(pe_header(self.program), (0, 0))
        sections = run([OBJDUMP, "-h", self.program_path]).stdout.decode()
        self.assertIn(".rsrc", sections)
        self.assertNotIn(".debug", sections)
        header = run([OBJDUMP, "-p", self.program_path]).stdout.decode()
        self.assertRegex(header, r"Time/Date\s+Thu Jan  1 00:00:00 1970")

    def test_version_resource(self):
        data = resource(self.program_path, 16)
        # The fixed part: its signature, then the file and product versions
        # as four 16-bit numbers each (major and minor in the first word).
        at = data.index(struct.pack("<I", 0xFEEF04BD))
        numbers = struct.unpack_from("<4H4H", data, at + 8)
        major, minor, patch = (int(n) for n in VERSION.split("."))
        version = (minor, major, 0, patch)
        self.assertEqual(numbers, version + version)
        text = data.decode("utf-16-le", "replace")
        values = dict(re.findall(
            r"(FileVersion|ProductVersion|ProductName|FileDescription|"
            r"LegalCopyright|OriginalFilename)\x00+([^\x00]+)\x00", text))
        holder = re.search(r"^Copyright \(c\) (.+)$",
                           source_bytes("LICENSE").decode(), re.M).group(1)
        self.assertEqual(values, {
            "FileVersion": VERSION,
            "ProductVersion": VERSION,
            "ProductName": "Rostrix",
            "FileDescription": "Rostrix: converts a comma-separated member "
                               "list into a list membership file",
            "LegalCopyright": "Copyright (c) " + holder,
            "OriginalFilename": "rostrix.exe",
        })

    def test_manifest(self):
        root = ElementTree.fromstring(resource(self.program_path, 24))
        v1 = "{urn:schemas-microsoft-com:asm.v1}"
        v3 = "{urn:schemas-microsoft-com:asm.v3}"
        compat = "{urn:schemas-microsoft-com:compatibility.v1}"
        identity = root.find(v1 + "assemblyIdentity")
        self.assertEqual(identity.get("version"), VERSION + ".0")
        levels = root.findall(".//%strustInfo/%ssecurity/%srequestedPrivileges/"
                              "%srequestedExecutionLevel" % (v3, v3, v3, v3))
        self.assertEqual([(level.get("level"), level.get("uiAccess"))
                          for level in levels], [("asInvoker", "false")])
        ids = {entry.get("Id") for entry in root.iter(compat + "supportedOS")}
        self.assertEqual(ids, SUPPORTED_OS)

    def test_unpacked_program_converts_the_example(self):
        # As README.txt shows it, in the unpacked folder.
        status, out = run_program(
            [self.program_path, "examples\\members.csv", "members.zkt"],
            self.unpacked)
        expected = source_bytes("examples/members.zkt")
        self.assertEqual(status, 0, out)
        self.assertEqual(out, b"\r\n" + counted(expected.count(b"\r\n") - 1))
        self.assertEqual(self.unpacked_bytes("members.zkt"), expected)
        status, out = run_program([self.program_path, "/?"], self.unpacked)
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(b"Usage: rostrix "))

    def test_a_fresh_build_tree_gives_the_same_zip(self):
        with tempfile.TemporaryDirectory(prefix="rostrix-rebuild-") as tree:
            configure = run([CMAKE, "-S", SOURCE, "-B", tree,
                             "--toolchain", TOOLCHAIN,
                             "-DCMAKE_BUILD_TYPE=Release",
                             "-DROSTRIX_TESTS=OFF"])
            self.assertEqual(configure.returncode, 0,
                             configure.stdout + configure.stderr)
            again = build_package(tree)
        self.assertTrue(again == self.zip_bytes,
                        "the two zips differ (%d and %d bytes)"
                        % (len(self.zip_bytes), len(again)))


if __name__ == "__main__":
    unittest.main()
