"""Installing rostrix: the Debian package, `cmake --install`, the manual page.

The package is built afresh from the build tree with cpack into a scratch
folder, unpacked with `dpkg -x`, and the unpacked binary converts the shipped
example. A second package, from a fresh build tree, must have the same bytes;
lintian must find nothing that is not overridden; and, as root under CI (or
with ROSTRIX_TEST_DPKG_INSTALL=1), the package is installed with `dpkg -i`
and removed with `dpkg -r`. Runs from CTest, which sets ROSTRIX_BUILD,
ROSTRIX_SOURCE, ROSTRIX_VERSION, ROSTRIX_CXX, ROSTRIX_BUILD_TYPE, CMAKE and
CPACK. Where a tool is missing the tests are skipped, except under CI (CI
set), whose .ci/run installs them.
"""

import gzip
import io
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import time
import unittest

from harness import SOURCE, counted, require_tools

BUILD = os.environ.get("ROSTRIX_BUILD", os.path.join(SOURCE, "build"))
CMAKE = os.environ.get("CMAKE", "cmake")
CPACK = os.environ.get("CPACK", "cpack")
EXAMPLE_CSV = os.path.join(SOURCE, "examples", "members.csv")
EXAMPLE_ZKT = os.path.join(SOURCE, "examples", "members.zkt")
MANPAGE = os.path.join(SOURCE, "doc", "rostrix.1")
CHANGELOG = os.path.join(SOURCE, "doc", "changelog")
LICENSE = os.path.join(SOURCE, "LICENSE")
OVERRIDES = os.path.join(SOURCE, "doc", "lintian-overrides")

BINARY = "usr/bin/rostrix"
MANPAGE_GZ = "usr/share/man/man1/rostrix.1.gz"
CHANGELOG_GZ = "usr/share/doc/rostrix/changelog.gz"
COPYRIGHT = "usr/share/doc/rostrix/copyright"
OVERRIDES_FILE = "usr/share/lintian/overrides/rostrix"

# man must not page, nor complain about a locale this machine lacks.
RENDER_ENV = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat",
                  PAGER="cat")


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(rostrix VERSION (\S+)", f.read()).group(1)


VERSION = os.environ.get("ROSTRIX_VERSION") or project_version()


def run(args, timeout=120, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=timeout, **kwargs)


def require_ci_or(variable, reason):
    """Skips the test unless CI or `variable` is set."""
    if not os.environ.get("CI") and not os.environ.get(variable):
        raise unittest.SkipTest("%s; set %s=1 to run it" % (reason, variable))


def build_package(build, out, umask=None):
    """Builds the package of build tree `build` into folder `out`, under
    `umask` when given."""
    result = run([CPACK, "--config", os.path.join(build, "CPackConfig.cmake"),
                  "-B", out], timeout=300,
                 preexec_fn=None if umask is None else lambda: os.umask(umask))
    debs = [name for name in os.listdir(out) if name.endswith(".deb")]
    if result.returncode != 0 or len(debs) != 1:
        raise AssertionError("cpack: " + (result.stdout + result.stderr).decode())
    return os.path.join(out, debs[0])


def source_date_epoch():
    """The time stamp the package's files must carry."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    if shutil.which("git"):
        log = run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"])
        if log.returncode == 0:
            return int(log.stdout)
    parsed = run(["dpkg-parsechangelog", "-l", CHANGELOG, "-S", "Timestamp"])
    return int(parsed.stdout)


def elf_sections(binary):
    """The section names of an ELF file, as readelf prints them."""
    shown = run(["readelf", "-W", "-S", binary])
    return set(re.findall(r"\]\s+(\.\S+)", shown.stdout.decode()))


def convert_example(binary, test):
    """Runs `binary` on the example in a scratch folder, as `members.zkt`."""
    with tempfile.TemporaryDirectory() as work:
        # A copy: the path of the source tree may be longer than a name
        # may be.
        shutil.copy(EXAMPLE_CSV, work)
        result = run([binary, "members.csv", "members.zkt"], cwd=work,
                     stdin=subprocess.DEVNULL)
        with open(os.path.join(work, "members.zkt"), "rb") as f:
            written = f.read()
    with open(EXAMPLE_ZKT, "rb") as f:
        expected = f.read()
    members = expected.count(b"\r\n") - 1
    test.assertEqual(result.returncode, 0, result.stdout)
    test.assertEqual(result.stdout, b"\r\n" + counted(members))
    test.assertEqual(written, expected)


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_tools("dpkg", "dpkg-deb")
        scratch = tempfile.mkdtemp(prefix="rostrix-package-")
        cls.addClassCleanup(shutil.rmtree, scratch)
        cls.deb = build_package(BUILD, os.path.join(scratch, "package"))
        cls.root = os.path.join(scratch, "root")
        extract = run(["dpkg", "-x", cls.deb, cls.root])
        if extract.returncode != 0:
            raise AssertionError("dpkg -x: " + extract.stderr.decode())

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

    def test_files_owners_modes_and_times(self):
        tar = run(["dpkg-deb", "--fsys-tarfile", self.deb])
        self.assertEqual(tar.returncode, 0, tar.stderr)
        epoch = source_date_epoch()
        files = {}
        with tarfile.open(fileobj=io.BytesIO(tar.stdout)) as archive:
            for entry in archive.getmembers():
                self.assertEqual((entry.uid, entry.gid), (0, 0), entry.name)
                self.assertEqual(entry.mtime, epoch, entry.name)
                if not entry.isdir():
                    files[entry.name] = oct(entry.mode)
        self.assertEqual(files, {"./" + BINARY: "0o755",
                                 "./" + MANPAGE_GZ: "0o644",
                                 "./" + CHANGELOG_GZ: "0o644",
                                 "./" + COPYRIGHT: "0o644",
                                 "./" + OVERRIDES_FILE: "0o644"})

    def test_binary_is_hardened_and_stripped(self):
        require_tools("readelf")
        binary = os.path.join(self.root, BINARY)
        sections = elf_sections(binary)
        for unneeded in (".comment", ".note", ".symtab", ".debug_info"):
            self.assertNotIn(unneeded, sections)
        header = run(["readelf", "-W", "-h", "-l", "-d", "--dyn-syms", binary])
        text = header.stdout.decode()
        self.assertRegex(text, r"Type:\s+DYN ", "position-independent")
        self.assertIn("GNU_RELRO", text)
        self.assertRegex(text, r"\(FLAGS\)\s+BIND_NOW")
        self.assertIn("__stack_chk_fail", text)
        self.assertRegex(text, r"__\w+_(chk|2)\b", "a fortified call")

    def test_copyright_is_machine_readable_and_holds_the_licence(self):
        with open(os.path.join(self.root, COPYRIGHT)) as f:
            copyright_file = f.read()
        with open(LICENSE) as f:
            licence = f.read()
        holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M).group(1)
        self.assertEqual(holder, "2026 the Rostrix authors")
        head, terms = copyright_file.split("License: Expat\n")
        self.assertEqual(head, (
            "Format: https://www.debian.org/doc/packaging-manuals/"
            "copyright-format/1.0/\n"
            "Upstream-Name: rostrix\n\n"
            "Files: *\n"
            "Copyright: " + holder + "\n"))
        unindented = re.sub(r"^ \.?", "", terms, flags=re.M)
        self.assertTrue(licence.endswith("\n\n" + unindented), terms)

    def test_changelog_is_the_source_changelog_gzipped(self):
        with open(os.path.join(self.root, CHANGELOG_GZ), "rb") as f:
            packed = f.read()
        self.assertEqual(packed[3:8], b"\0\0\0\0\0", "gzip name, time stamp")
        self.assertEqual(packed[8], 2, "gzip -9")
        with open(CHANGELOG, "rb") as f:
            source = f.read()
        self.assertEqual(gzip.decompress(packed), source)
        # The newest entry comes first and is the version being built.
        self.assertRegex(source.decode().splitlines()[0],
                         r"^rostrix \(%s\) \S+; urgency=\w+$" % re.escape(VERSION))

    def test_lintian_finds_nothing_but_overridden_tags(self):
        require_tools("lintian")
        checked = run(["lintian", "-i", "-I", "--pedantic", "--show-overrides",
                       self.deb], timeout=600)
        tags = re.findall(r"^([A-Z]): rostrix(?: \w+)?: (\S+)",
                          checked.stdout.decode(), re.M)
        self.assertEqual([tag for kind, tag in tags if kind != "O"], [],
                         checked.stdout.decode())
        with open(OVERRIDES) as f:
            overridden = re.findall(r"^rostrix: (\S+)", f.read(), re.M)
        self.assertEqual(sorted(tag for _kind, tag in tags), sorted(overridden))
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_a_fresh_build_tree_gives_the_same_bytes(self):
        # The second build runs under the other of the two usual umasks:
        # folders and archive members must not take their modes from it.
        current = os.umask(0o022)
        os.umask(current)
        other = 0o002 if current == 0o022 else 0o022
        with tempfile.TemporaryDirectory(prefix="rostrix-rebuild-") as scratch:
            tree = os.path.join(scratch, "build")
            configure = run([CMAKE, "-S", SOURCE, "-B", tree, "-DROSTRIX_TESTS=OFF",
                             "-DCMAKE_BUILD_TYPE=" + os.environ.get("ROSTRIX_BUILD_TYPE", ""),
                             "-DCMAKE_CXX_COMPILER=" + os.environ.get("ROSTRIX_CXX", "c++")],
                            timeout=300)
            self.assertEqual(configure.returncode, 0, configure.stdout + configure.stderr)
            compiled = run([CMAKE, "--build", tree, "--target", "rostrix"], timeout=600)
            self.assertEqual(compiled.returncode, 0, compiled.stdout + compiled.stderr)
            again = build_package(tree, os.path.join(scratch, "package"),
                                  umask=other)
            with open(self.deb, "rb") as first, open(again, "rb") as second:
                same = first.read() == second.read()
            if not same:
                listings = [run(["dpkg-deb", "-c", deb]).stdout.decode()
                            for deb in (self.deb, again)]
                self.fail("the two packages differ:\n" + "\n".join(listings))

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


def dpkg(*args):
    """Runs dpkg, waiting up to ten minutes for another dpkg or apt to end."""
    deadline = time.monotonic() + 600
    while True:
        result = run(["dpkg"] + list(args), timeout=600)
        busy = b"lock" in result.stderr and result.returncode != 0
        if not busy or time.monotonic() > deadline:
            return result
        time.sleep(5)


def system_state(paths):
    """What installing the package may change: its paths, dpkg's records."""
    present = {path: os.path.lexists(path) for path in paths}
    records = sorted(name for name in os.listdir("/var/lib/dpkg/info")
                     if name.startswith("rostrix."))
    status = run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}", "rostrix"])
    return present, records, status.stdout


class SystemInstallTest(unittest.TestCase):
    """dpkg -i, then dpkg -r: in between rostrix is installed, afterwards the
    system is as it was."""

    def test_install_then_remove(self):
        require_ci_or("ROSTRIX_TEST_DPKG_INSTALL",
                      "installs the package into this system")
        require_tools("dpkg", "dpkg-deb", "dpkg-query", "man")
        self.assertEqual(os.geteuid(), 0, "dpkg -i needs root")
        if run(["dpkg-query", "-W", "rostrix"]).returncode == 0:
            self.fail("rostrix is installed already; remove it first")
        with tempfile.TemporaryDirectory(prefix="rostrix-dpkg-") as scratch:
            deb = build_package(BUILD, scratch)
            listing = run(["dpkg-deb", "-c", deb]).stdout.decode()
            paths = sorted("/" + line.split(None, 5)[5].lstrip("./").rstrip("/")
                           for line in listing.splitlines())
            before = system_state(paths)

            installed = dpkg("-i", deb)
            self.addCleanup(dpkg, "-r", "rostrix")
            self.assertEqual(installed.returncode, 0, installed.stderr)
            owned = run(["dpkg", "-L", "rostrix"]).stdout.decode().split()
            self.assertEqual(sorted(owned), paths)
            self.assertEqual(shutil.which("rostrix"), "/" + BINARY)
            convert_example("/" + BINARY, self)
            shown = run(["man", "rostrix"], env=RENDER_ENV)
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertRegex(shown.stdout.decode(),
                             r"NAME\s+rostrix\s+- convert a comma-separated")

            removed = dpkg("-r", "rostrix")
            self.assertEqual(removed.returncode, 0, removed.stderr)
            self.assertEqual(system_state(paths), before)


class CmakeInstallTest(unittest.TestCase):

    def test_install_prefix_layout(self):
        with tempfile.TemporaryDirectory() as prefix:
            result = run([CMAKE, "--install", BUILD, "--strip", "--prefix", prefix])
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            installed = sorted(
                os.path.relpath(os.path.join(folder, name), prefix)
                for folder, _dirs, names in os.walk(prefix) for name in names)
            self.assertEqual(installed,
                             ["bin/rostrix",
                              "share/doc/rostrix/changelog.gz",
                              "share/doc/rostrix/copyright",
                              "share/man/man1/rostrix.1.gz"])
            binary = os.path.join(prefix, "bin", "rostrix")
            if shutil.which("readelf"):
                self.assertEqual(
                    elf_sections(binary) & {".comment", ".note", ".symtab"}, set())
            convert_example(binary, self)

if __name__ == "__main__":
    unittest.main()
