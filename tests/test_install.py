"""Installing rostrix: the Debian package, `cmake --install`, the manual page.

The package is built afresh from the build tree with cpack into a scratch
folder, unpacked with `dpkg -x`, and the unpacked binary converts the shipped
example. Runs from CTest, which sets ROSTRIX_BUILD, ROSTRIX_SOURCE,
ROSTRIX_VERSION, CMAKE and CPACK. Where dpkg, man or groff are missing the
tests are skipped, except under CI (CI set), whose .ci/run installs them.
"""

import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get(
    "ROSTRIX_SOURCE", os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ROSTRIX_BUILD", os.path.join(SOURCE, "build"))
CMAKE = os.environ.get("CMAKE", "cmake")
CPACK = os.environ.get("CPACK", "cpack")
EXAMPLE_CSV = os.path.join(SOURCE, "examples", "members.csv")
EXAMPLE_ZKT = os.path.join(SOURCE, "examples", "members.zkt")
MANPAGE = os.path.join(SOURCE, "doc", "rostrix.1")

BINARY = "usr/bin/rostrix"
MANPAGE_GZ = "usr/share/man/man1/rostrix.1.gz"

# man must not page, nor complain about a locale this machine lacks.
RENDER_ENV = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat",
                  PAGER="cat")


def require_tools(*tools):
    """Skips the test when a tool is missing, or fails it under CI."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if not missing:
        return
    message = "missing tools: " + " ".join(missing)
    if os.environ.get("CI"):
        raise AssertionError(message + " (.ci/run should have installed them)")
    raise unittest.SkipTest(message)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(rostrix VERSION (\S+)", f.read()).group(1)


VERSION = os.environ.get("ROSTRIX_VERSION") or project_version()


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=120, **kwargs)


def convert_example(binary, test):
    """Runs `binary` on the example in a scratch folder, as `members.zkt`."""
    with tempfile.TemporaryDirectory() as work:
        result = run([binary, EXAMPLE_CSV, "members.zkt"], cwd=work,
                     stdin=subprocess.DEVNULL)
        with open(os.path.join(work, "members.zkt"), "rb") as f:
            written = f.read()
    with open(EXAMPLE_ZKT, "rb") as f:
        expected = f.read()
    members = expected.count(b"\r\n") - 1
    test.assertEqual(result.returncode, 0, result.stdout)
    test.assertEqual(result.stdout, b"\r\n%d Records converted\r\n" % members)
    test.assertEqual(written, expected)


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_tools("dpkg", "dpkg-deb")
        scratch = tempfile.mkdtemp(prefix="rostrix-package-")
        cls.addClassCleanup(shutil.rmtree, scratch)
        cls.deb = cls.build_package(os.path.join(scratch, "package"))
        cls.root = os.path.join(scratch, "root")
        extract = run(["dpkg", "-x", cls.deb, cls.root])
        if extract.returncode != 0:
            raise AssertionError("dpkg -x: " + extract.stderr.decode())

    @staticmethod
    def build_package(out):
        result = run([CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                      "-B", out])
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        if result.returncode != 0 or len(debs) != 1:
            raise AssertionError(
                "cpack: " + (result.stdout + result.stderr).decode())
        return os.path.join(out, debs[0])

    def test_name_and_control_fields(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
        self.assertEqual(os.path.basename(self.deb),
                         "rostrix_%s_%s.deb" % (VERSION, arch))
        fields = run(["dpkg-deb", "-f", self.deb, "Package", "Version",
                      "Architecture", "Depends"]).stdout.decode()
        self.assertIn("Package: rostrix\n", fields)
        self.assertIn("Version: %s\n" % VERSION, fields)
        self.assertIn("Architecture: %s\n" % arch, fields)
        for library in ("libc6", "libstdc++6"):
            self.assertRegex(fields, r"Depends: .*\b%s\b" % re.escape(library))

    def test_file_list(self):
        listing = run(["dpkg-deb", "-c", self.deb])
        self.assertEqual(listing.returncode, 0, listing.stderr)
        files = {}
        for line in listing.stdout.decode().splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path] = mode
        self.assertEqual(files, {"./" + BINARY: "-rwxr-xr-x",
                                 "./" + MANPAGE_GZ: "-rw-r--r--"})

    def test_installed_binary_converts_example(self):
        convert_example(os.path.join(self.root, BINARY), self)

    def test_manual_page_is_the_source_page_gzipped(self):
        with open(os.path.join(self.root, MANPAGE_GZ), "rb") as f:
            packed = f.read()
        # No file name and no time stamp in the header: builds are repeatable.
        self.assertEqual(packed[3], 0, "gzip header flags")
        self.assertEqual(packed[4:8], b"\0\0\0\0", "gzip header time stamp")
        with open(MANPAGE, "rb") as f:
            self.assertEqual(gzip.decompress(packed), f.read())

    def test_manual_page_renders_without_warnings(self):
        require_tools("man", "groff")
        page = os.path.join(self.root, MANPAGE_GZ)
        shown = run(["man", "--warnings", "-l", page], env=RENDER_ENV)
        self.assertEqual(shown.returncode, 0)
        self.assertEqual(shown.stderr.decode(), "")
        text = shown.stdout.decode()
        self.assertRegex(text, r"NAME\s+rostrix\s+- convert a comma-separated")
        footer = text.rstrip().splitlines()[-1]
        self.assertRegex(footer, r"^Rostrix %s\s" % re.escape(VERSION))

        with open(MANPAGE, "rb") as f:
            typeset = run(["groff", "-ww", "-man", "-Tutf8"], input=f.read(),
                          env=RENDER_ENV)
        self.assertEqual(typeset.returncode, 0)
        self.assertEqual(typeset.stderr.decode(), "")


class CmakeInstallTest(unittest.TestCase):

    def test_install_prefix_layout(self):
        with tempfile.TemporaryDirectory() as prefix:
            result = run([CMAKE, "--install", BUILD, "--prefix", prefix])
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            installed = sorted(
                os.path.relpath(os.path.join(folder, name), prefix)
                for folder, _dirs, names in os.walk(prefix) for name in names)
            self.assertEqual(installed,
                             ["bin/rostrix", "share/man/man1/rostrix.1.gz"])
            convert_example(os.path.join(prefix, "bin", "rostrix"), self)

if __name__ == "__main__":
    unittest.main()
