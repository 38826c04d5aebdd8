"""The release that scripts/release leaves in VELKARO_DIST: its files, what is
in them, and that building it again elsewhere, from the source archive with
no git, gives the same bytes. Also the one-version rule: configuring fails
when the version is said two ways.

In a tree unpacked from the source archive, with no git, the release has no
source archive of its own (it is the one the tree came from), and its commit
is the one that git archive wrote into scripts/archived-commit."""

import gzip
import hashlib
import io
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
DIST = os.environ.get("VELKARO_DIST", os.path.join(SOURCE, "dist"))
# A whole release build, for the reproducibility test.
RELEASE_DEADLINE = 1500


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(Velkaro VERSION ([0-9.]+) ", f.read(), re.M).group(1)


VERSION = project_version()
# The built files, then the source archive.
FILES = ["velkaro_%s_amd64.deb" % VERSION, "Velkaro-%s-win64.zip" % VERSION,
         "Velkaro-%s-win64.msi" % VERSION, "velkaro-%s-web.zip" % VERSION,
         "Velkaro-%s-win32.zip" % VERSION, "Velkaro-%s-win32.msi" % VERSION,
         "velkaro-%s.tar.gz" % VERSION]
SOURCE_ARCHIVE = FILES[-1]
# Each Windows build: its zip, its installer, the installer's architecture,
# and the oldest Windows it runs on.
WINDOWS = [("win64", FILES[1], FILES[2], "x64", "7"), ("win32", FILES[4], FILES[5], "x86", "XP")]

# The functions of the system libraries that the programs import which an
# older Windows lacks, by the first Windows that has them (Microsoft's
# documentation of each, "Minimum supported client"). A build's oldest
# Windows must have every function it imports: the program would not load
# otherwise. What the MinGW-w64 runtime, winpthreads and libstdc++ call on
# newer Windows is here, and what the backend looks up as it runs instead.
NEWER_THAN = {
    # Windows Vista.
    "XP": {"GetTickCount64", "InitializeSRWLock", "AcquireSRWLockExclusive",
           "AcquireSRWLockShared", "ReleaseSRWLockExclusive", "ReleaseSRWLockShared",
           "TryAcquireSRWLockExclusive", "InitializeConditionVariable", "SleepConditionVariableCS",
           "SleepConditionVariableSRW", "WakeConditionVariable", "WakeAllConditionVariable",
           "InitOnceExecuteOnce", "InitOnceBeginInitialize", "InitOnceComplete", "FlsAlloc",
           "FlsFree", "FlsGetValue", "FlsSetValue", "GetFileInformationByHandleEx",
           "SetFileInformationByHandle", "GetFinalPathNameByHandleW", "CreateSymbolicLinkW",
           "QueryFullProcessImageNameW", "GetLocaleInfoEx", "LCIDToLocaleName",
           "LocaleNameToLCID", "CompareStringEx", "GetUserDefaultLocaleName", "CreateEventExW",
           "CreateMutexExW", "CreateSemaphoreExW", "GetErrorMode", "SetProcessDPIAware",
           "IsProcessDPIAware", "TaskDialog", "TaskDialogIndirect", "LoadIconMetric",
           "SHGetKnownFolderPath"},
    # Windows 8, 8.1 and 10.
    "7": {"GetSystemTimePreciseAsFileTime", "CreateFile2", "WaitOnAddress",
          "WakeByAddressSingle", "WakeByAddressAll", "GetDpiForMonitor",
          "SetProcessDpiAwareness", "GetDpiForWindow", "GetDpiForSystem",
          "SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext",
          "GetSystemMetricsForDpi", "AdjustWindowRectExForDpi", "SystemParametersInfoForDpi",
          "EnableNonClientDpiScaling", "SetThreadDescription", "GetThreadDescription"},
}
# What XP lacks includes what 7 lacks.
NEWER_THAN["XP"] |= NEWER_THAN["7"]


def imported_functions(program):
    """The functions a Windows program imports, as (library, function), read
    from its import table by objdump, which reads 32-bit programs too."""
    with tempfile.NamedTemporaryFile(suffix=".exe") as file:
        file.write(program)
        file.flush()
        dump = run(["x86_64-w64-mingw32-objdump", "-p", file.name], check=True).stdout
    imports, library = [], None
    for line in dump.splitlines():
        match = re.match(r"^\tDLL Name: (\S+)", line)
        if match:
            library = match.group(1)
        elif library and re.match(r"^\t[0-9a-f]+\t +\d+ +\w", line):
            imports.append((library, line.split()[-1]))
        elif not line.strip():
            library = None
    return imports
BUILDINFO = "velkaro_%s_amd64.buildinfo" % VERSION


def archived_commit():
    """The commit and its time that git archive wrote into the tree, where it
    was unpacked from a source archive; else None."""
    with open(os.path.join(SOURCE, "scripts", "archived-commit"), encoding="ascii") as f:
        fields = f.read().split()
    return fields if re.fullmatch(r"[0-9a-f]{40}", fields[0]) else None


ARCHIVED = archived_commit()
# The files built here, and the source archive where it is made.
BUILT = FILES[:-1] if ARCHIVED else FILES
# What builds leave in a tree, which its source archive did not hold.
NOT_SOURCE = ("build*", "dist", "node_modules", "__pycache__")


def isolated_environment(workdir, **changes):
    """The environment with a home and XDG folders of the test's own."""
    env = dict(os.environ)
    for name in ("home", "config", "data", "config-dirs", "data-dirs"):
        os.makedirs(os.path.join(workdir, name), exist_ok=True)
    env.update(HOME=os.path.join(workdir, "home"),
               XDG_CONFIG_HOME=os.path.join(workdir, "config"),
               XDG_DATA_HOME=os.path.join(workdir, "data"),
               XDG_CONFIG_DIRS=os.path.join(workdir, "config-dirs"),
               XDG_DATA_DIRS=os.path.join(workdir, "data-dirs"))
    env.update(changes)
    return env


def read_sums(folder):
    with open(os.path.join(folder, "SHA256SUMS"), encoding="utf-8") as f:
        return dict(reversed(line.split("  ", 1)) for line in f.read().splitlines())


def function_starts(elf, segments, symbols):
    """The first four bytes of every function that the ELF file exports, by
    name, read from the file through its loaded segments."""
    # Each loaded segment: its offset in the file, its address, its size there.
    loads = [tuple(int(line.split()[i], 16) for i in (1, 2, 4))
             for line in segments.splitlines() if line.split()[:1] == ["LOAD"]]
    with open(elf, "rb") as f:
        data = f.read()
    starts = {}
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[3] == "FUNC" and fields[6] != "UND":
            address = int(fields[1], 16)
            for offset, virtual, size in loads:
                if virtual <= address < virtual + size:
                    starts[fields[7]] = data[address - virtual + offset:][:4]
                    break
    return starts


def built_commit():
    """The commit the release was built from, as git archive records it in
    the source archive, or in the tree it was unpacked from."""
    if ARCHIVED:
        return ARCHIVED[0]
    with open(os.path.join(DIST, "velkaro-%s.tar.gz" % VERSION), "rb") as f:
        result = subprocess.run(["git", "get-tar-commit-id"], input=gzip.decompress(f.read()),
                                capture_output=True, check=True)
    return result.stdout.decode().strip()


class ReleaseFiles(unittest.TestCase):

    def test_the_files_and_their_sums(self):
        self.assertEqual(sorted(os.listdir(DIST)), sorted(BUILT + [BUILDINFO, "SHA256SUMS"]))
        sums = read_sums(DIST)
        self.assertEqual(sorted(sums), sorted(BUILT + [BUILDINFO]))
        for name, digest in sums.items():
            with self.subTest(file=name), open(os.path.join(DIST, name), "rb") as f:
                self.assertEqual(hashlib.sha256(f.read()).hexdigest(), digest)
        # As the README tells a user to check them.
        result = run(["sha256sum", "-c", "SHA256SUMS"], cwd=DIST)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for name in BUILT:
            with self.subTest(file=name):
                self.assertIn(name + ": OK", result.stdout.splitlines())

    def test_the_debian_package_is_as_debian_expects(self):
        deb = os.path.join(DIST, FILES[0])
        listing = run(["dpkg-deb", "--contents", deb], check=True).stdout.splitlines()
        entries = {line.split()[-1]: line.split()[0] for line in listing}
        folders = {path: mode for path, mode in entries.items() if path.endswith("/")}
        self.assertIn("./usr/share/doc/velkaro/", folders)
        self.assertEqual({mode for mode in folders.values()}, {"drwxr-xr-x"}, folders)
        self.assertEqual(entries["./usr/bin/velkaro"], "-rwxr-xr-x")
        for path in ("copyright", "changelog.Debian.gz"):
            self.assertEqual(entries["./usr/share/doc/velkaro/" + path], "-rw-r--r--")
        self.assertEqual(run(["dpkg-deb", "--field", deb, "Version"]).stdout.strip(), VERSION)

        with tempfile.TemporaryDirectory() as tree:
            run(["dpkg-deb", "--extract", deb, tree], check=True)
            with gzip.open(os.path.join(tree, "usr/share/doc/velkaro/changelog.Debian.gz"),
                           "rt", encoding="utf-8") as f:
                changelog = f.read()
            self.assertTrue(changelog.startswith("velkaro (%s) unstable; urgency=medium\n" % VERSION),
                            changelog)
            parsed = run(["dpkg-parsechangelog", "-l", "-", "-S", "Version"], input=changelog)
            self.assertEqual(parsed.stdout.strip(), VERSION, parsed.stderr)
            metainfo = ElementTree.parse(
                os.path.join(tree, "usr/share/metainfo/example.vk.Velkaro.metainfo.xml"))
            newest = metainfo.getroot().find("releases/release")
            self.assertEqual(newest.get("version"), VERSION)
            self.assertTrue(newest.findall("description/ul/li"))

        # Lintian's errors fail the package; its warnings are in the README.
        result = run(["lintian", "--no-tag-display-limit", deb], timeout=600)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], result.stdout + result.stderr)

    def test_the_zips_hold_the_program_its_licence_and_notices(self):
        cases = [
            (zip_file, "Velkaro-%s-%s/" % (VERSION, bits),
             {"Velkaro.exe", "LICENSE.txt", "NOTICE-mingw-w64.txt", "NOTICE-gcc-runtime.txt"})
            for bits, zip_file, _, _, _ in WINDOWS] + [
            (FILES[3], "velkaro-%s-web/" % VERSION,
             {"index.html", "velkaro.css", "start.js", "Velkaro.js", "Velkaro.wasm", "velkaro.ico",
              "manifest.webmanifest",
              "sw.js", "velkaro-192.png", "velkaro-512.png", "velkaro-maskable-512.png",
              "LICENSE.txt", "NOTICE-emscripten.txt", "_headers"}),
        ]
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
            licence = f.read()
        for name, top, expected in cases:
            with self.subTest(file=name), zipfile.ZipFile(os.path.join(DIST, name)) as archive:
                files = {info.filename[len(top):]: info for info in archive.infolist()
                         if not info.is_dir()}
                self.assertTrue(all(info.filename.startswith(top)
                                    for info in archive.infolist()))
                self.assertEqual(set(files), expected)
                self.assertEqual(archive.read(top + "LICENSE.txt"), licence)
                for file, info in files.items():
                    mode = info.external_attr >> 16 & 0o777
                    self.assertEqual(mode, 0o755 if file.endswith(".exe") else 0o644, file)

        with zipfile.ZipFile(os.path.join(DIST, FILES[1])) as archive:
            program = archive.read("Velkaro-%s-win64/Velkaro.exe" % VERSION)
        # The version resource says the project's version, in UTF-16.
        quad = ".".join((VERSION.split(".") + ["0"] * 4)[:4])
        for text in ("FileVersion\0%s" % quad, "ProductVersion\0%s" % VERSION):
            with self.subTest(resource=text):
                self.assertRegex(program, re.escape(text.split("\0")[0].encode("utf-16-le"))
                                 + b"(\0\0)+" + re.escape(text.split("\0")[1].encode("utf-16-le")))
        self.assertIn(('version="%s"' % quad).encode(), program)

        with zipfile.ZipFile(os.path.join(DIST, FILES[3])) as archive:
            headers = archive.read("velkaro-%s-web/_headers" % VERSION).decode()
        for header in ("Content-Security-Policy: default-src 'self';",
                       "Cache-Control: no-cache", "X-Content-Type-Options: nosniff",
                       "Content-Type: application/wasm"):
            with self.subTest(header=header):
                self.assertIn("  " + header, headers)

    def test_the_record_of_the_build_names_its_commit_files_and_tools(self):
        with open(os.path.join(DIST, BUILDINFO), encoding="utf-8") as f:
            record = f.read()
        fields = dict(re.findall(r"^([\w-]+): (.+)$", record, re.M))
        commit = built_commit()
        self.assertEqual(commit, fields["Git-Commit"])
        self.assertEqual(VERSION, fields["Version"])
        time = ARCHIVED[1] if ARCHIVED else run(
            ["git", "-C", SOURCE, "log", "-1", "--format=%ct", commit], check=True).stdout.strip()
        self.assertEqual(time, fields["Source-Date-Epoch"])
        sums = re.findall(r"^ ([0-9a-f]{64}) (\d+) (\S+)$", record, re.M)
        self.assertEqual(sorted(BUILT), sorted(name for _, _, name in sums))
        for digest, size, name in sums:
            with open(os.path.join(DIST, name), "rb") as f:
                data = f.read()
            self.assertEqual((digest, int(size)), (hashlib.sha256(data).hexdigest(), len(data)))
        tools = dict(re.findall(r"^ (\S+) \(= (\S+)\),?$", record, re.M))
        # The compilers as this machine has them, each at its version.
        for command in ("g++", "x86_64-w64-mingw32-g++", "i686-w64-mingw32-g++", "em++", "wixl"):
            with self.subTest(command=command):
                path = os.path.realpath(shutil.which(command))
                package = run(["dpkg-query", "--search", path]).stdout.split(":")[0]
                installed = run(["dpkg-query", "--show", "--showformat=${Version}", package],
                                check=True).stdout
                self.assertEqual(installed, tools.get(package))
        # Nothing of where or by whom it was built.
        self.assertNotIn("/", record)

    def test_every_file_names_one_maker(self):
        maker = "Velkaro developers"
        deb = os.path.join(DIST, FILES[0])
        self.assertEqual(run(["dpkg-deb", "--field", deb, "Maintainer"]).stdout.strip(),
                         maker + " <velkaro@vk.example>")
        with tempfile.TemporaryDirectory() as tree:
            run(["dpkg-deb", "--extract", deb, tree], check=True)
            metainfo = ElementTree.parse(
                os.path.join(tree, "usr/share/metainfo/example.vk.Velkaro.metainfo.xml"))
            self.assertEqual(metainfo.getroot().findtext("developer_name"), maker)
        with zipfile.ZipFile(os.path.join(DIST, FILES[1])) as archive:
            program = archive.read("Velkaro-%s-win64/Velkaro.exe" % VERSION)
        self.assertRegex(program, re.escape("CompanyName".encode("utf-16-le")) + b"(\0\0)+"
                         + re.escape(maker.encode("utf-16-le")) + b"\0\0")
        msi = os.path.join(DIST, FILES[2])
        properties = run(["msiinfo", "export", msi, "Property"], check=True).stdout
        self.assertIn("Manufacturer\t%s\n" % maker, properties)
        self.assertIn("Author: %s\n" % maker, run(["msiinfo", "suminfo", msi], check=True).stdout)

    def test_the_sums_are_signed_with_the_key_given_and_only_then(self):
        # A throwaway key in a keyring of the test's own; a short path, for
        # the agent's socket there.
        with tempfile.TemporaryDirectory(prefix="vk-gpg-") as home:
            env = dict(os.environ, GNUPGHOME=os.path.join(home, "gnupg"))
            env.pop("VELKARO_SIGN_KEY", None)
            os.mkdir(env["GNUPGHOME"], 0o700)
            try:
                run(["gpg", "--batch", "--passphrase", "", "--quick-generate-key",
                     "Velkaro test <test@vk.example>", "ed25519", "sign", "never"],
                    env=env, check=True)
                folder = os.path.join(home, "dist")
                os.mkdir(folder)
                shutil.copy(os.path.join(DIST, "SHA256SUMS"), folder)
                sign = [os.path.join(SOURCE, "scripts", "sign-sums"), folder]
                signature = os.path.join(folder, "SHA256SUMS.asc")
                verify = ["gpg", "--batch", "--verify", signature, os.path.join(folder, "SHA256SUMS")]

                run(sign, env=dict(env, VELKARO_SIGN_KEY="test@vk.example"), check=True)
                with open(signature, encoding="ascii") as f:
                    self.assertTrue(f.read().startswith("-----BEGIN PGP SIGNATURE-----"))
                checked = run(verify, env=env)
                self.assertEqual(0, checked.returncode, checked.stderr)
                self.assertIn('Good signature from "Velkaro test <test@vk.example>"', checked.stderr)
                # Sums changed after signing no longer verify.
                with open(os.path.join(folder, "SHA256SUMS"), "a", encoding="utf-8") as f:
                    f.write("0" * 64 + "  another-file\n")
                self.assertNotEqual(0, run(verify, env=env).returncode)
                # Without a key, no signature, and none left from before.
                run(sign, env=env, check=True)
                self.assertFalse(os.path.exists(signature))
            finally:
                run(["gpgconf", "--kill", "gpg-agent"], env=env)

    def test_the_installers_do_not_depend_on_their_files_times(self):
        # Each installer's files, as its zip holds them, in two folders whose
        # files have other times; made as the release makes it, at the
        # release's time.
        with open(os.path.join(DIST, BUILDINFO), encoding="utf-8") as f:
            epoch = re.search(r"^Source-Date-Epoch: (\d+)$", f.read(), re.M).group(1)
        for bits, zip_file, msi, package, _ in WINDOWS:
            with self.subTest(installer=msi), tempfile.TemporaryDirectory() as workdir:
                made = []
                for times in (None, (978307200, 978307200)):  # now, and 2001-01-01
                    folder = os.path.join(workdir, str(len(made)))
                    with zipfile.ZipFile(os.path.join(DIST, zip_file)) as archive:
                        archive.extractall(folder)
                    folder = os.path.join(folder, "Velkaro-%s-%s" % (VERSION, bits))
                    shutil.copy(os.path.join(SOURCE, "resources", "velkaro.ico"), folder)
                    for name in os.listdir(folder):
                        os.utime(os.path.join(folder, name), times)
                    output = folder + ".msi"
                    run([os.path.join(SOURCE, "scripts", "make-msi"), VERSION, folder, output,
                         package], env=dict(os.environ, SOURCE_DATE_EPOCH=epoch), check=True)
                    with open(output, "rb") as f:
                        made.append(f.read())
                with open(os.path.join(DIST, msi), "rb") as f:
                    released = f.read()
                self.assertEqual(made[0], made[1])
                self.assertEqual(released, made[0])

    def test_each_installer_is_for_its_windows(self):
        # The x86 package is an Intel one, installed into Program Files of
        # its Windows (Program Files (x86) of a 64-bit one); the x64 package
        # into the 64-bit Program Files.
        for _, _, msi, package, _ in WINDOWS:
            with self.subTest(installer=msi):
                path = os.path.join(DIST, msi)
                template = {"x64": "x64;1033", "x86": "Intel;1033"}[package]
                self.assertIn("Template: %s\n" % template,
                              run(["msiinfo", "suminfo", path], check=True).stdout)
                folders = run(["msiinfo", "export", path, "Directory"], check=True).stdout
                wanted = {"x64": "ProgramFiles64Folder", "x86": "ProgramFilesFolder"}[package]
                self.assertRegex(folders, r"(?m)^INSTALLDIR\t%s\t" % wanted)

    def test_the_programs_are_hardened(self):
        with tempfile.TemporaryDirectory() as tree:
            run(["dpkg-deb", "--extract", os.path.join(DIST, FILES[0]), tree], check=True)
            for path in ("usr/bin/velkaro", "usr/lib/x86_64-linux-gnu/velkaro/classlib-qt.so"):
                with self.subTest(file=path):
                    elf = os.path.join(tree, path)
                    readelf = lambda *options: run(["readelf", "-W", *options, elf],
                                                   check=True).stdout
                    dynamic = readelf("--dynamic")
                    self.assertRegex(dynamic, r"\(FLAGS\) +BIND_NOW")
                    self.assertIn("GNU_RELRO", readelf("--segments"))
                    if path.endswith("velkaro"):
                        self.assertRegex(dynamic, r"\(FLAGS_1\) +Flags: NOW PIE")
                    self.assertRegex(readelf("--dyn-syms"), r" UND __stack_chk_fail\b")
                    # Built for control-flow protection: every function of
                    # ours that it exports begins where an indirect branch
                    # may land (endbr64). Debian 12's C start files, with
                    # _start, are not, so there the linker cannot mark the
                    # whole file as protected; on Debian 13 it does.
                    starts = function_starts(elf, readelf("--segments"), readelf("--dyn-syms"))
                    starts.pop("_start", None)
                    self.assertGreater(len(starts), 50)
                    self.assertEqual([], [name for name, code in starts.items()
                                          if code != b"\xf3\x0f\x1e\xfa"])
        for bits, zip_file, _, _, _ in WINDOWS:
            with zipfile.ZipFile(os.path.join(DIST, zip_file)) as archive:
                program = archive.read("Velkaro-%s-%s/Velkaro.exe" % (VERSION, bits))
            header = int.from_bytes(program[0x3c:0x40], "little")
            # The optional header of a 64-bit program (PE32+) or a 32-bit one
            # (PE32), and its DllCharacteristics, which both keep at 70.
            magic = {"win64": b"\x0b\x02", "win32": b"\x0b\x01"}[bits]
            self.assertEqual(magic, program[header + 24:header + 26], bits)
            characteristics = int.from_bytes(program[header + 94:header + 96], "little")
            wanted = [("DYNAMIC_BASE", 0x40), ("NX_COMPAT", 0x100)]
            if bits == "win64":
                wanted.append(("HIGH_ENTROPY_VA", 0x20))
            for name, bit in wanted:
                with self.subTest(program=bits, characteristic=name):
                    self.assertTrue(characteristics & bit)
            # The stack protector's own report, linked in with it. What it
            # costs the program's size is bench/RESULTS.md's to say.
            self.assertIn(b"stack smashing detected", program)

    def test_each_program_imports_only_what_its_oldest_windows_has(self):
        for bits, zip_file, _, _, oldest in WINDOWS:
            with zipfile.ZipFile(os.path.join(DIST, zip_file)) as archive:
                program = archive.read("Velkaro-%s-%s/Velkaro.exe" % (VERSION, bits))
            imports = imported_functions(program)
            with self.subTest(program=bits, oldest_windows=oldest):
                self.assertGreater(len(imports), 100, "the import table was read")
                self.assertEqual([], ["%s!%s" % item for item in imports
                                      if item[1] in NEWER_THAN[oldest]])

    @unittest.skipIf(ARCHIVED, "the tree is unpacked from the source archive")
    def test_the_source_archive_is_the_commit(self):
        with tarfile.open(os.path.join(DIST, SOURCE_ARCHIVE)) as archive:
            names = archive.getnames()
            members = archive.getmembers()
        tracked = run(["git", "-C", SOURCE, "ls-tree", "-r", "--name-only", built_commit()],
                      check=True).stdout.split()
        prefix = "velkaro-%s/" % VERSION
        self.assertEqual(sorted(name[len(prefix):] for name in names
                                if name.startswith(prefix) and not name.endswith("/")
                                and members[names.index(name)].isfile()),
                         sorted(tracked))
        self.assertEqual({member.mode for member in members if member.isfile()}, {0o644, 0o755})
        # It names its commit and the commit's time, for a release built from
        # it with no git.
        with tarfile.open(os.path.join(DIST, SOURCE_ARCHIVE)) as archive:
            archived = archive.extractfile(prefix + "scripts/archived-commit").read().decode()
        time = run(["git", "-C", SOURCE, "log", "-1", "--format=%ct", built_commit()],
                   check=True).stdout.strip()
        self.assertEqual("%s %s\n" % (built_commit(), time), archived)


class Reproducible(unittest.TestCase):

    def test_a_second_build_elsewhere_from_the_source_archive_gives_the_same_files(self):
        workdir = tempfile.mkdtemp(prefix="velkaro-release-")
        self.addCleanup(shutil.rmtree, workdir, True)
        # Another folder, with a space in its name, holding the source
        # archive unpacked (or, where this tree is one already, this tree),
        # with no git; another umask, time zone and language.
        tree = os.path.join(workdir, "another folder", "velkaro-%s" % VERSION)
        if ARCHIVED:
            shutil.copytree(SOURCE, tree, symlinks=True,
                            ignore=shutil.ignore_patterns(*NOT_SOURCE))
        else:
            with tarfile.open(os.path.join(DIST, SOURCE_ARCHIVE)) as archive:
                archive.extractall(os.path.dirname(tree))
        self.assertFalse(os.path.exists(os.path.join(tree, ".git")))
        locales = run(["locale", "-a"]).stdout.split()
        language = "zh_CN.UTF-8" if "zh_CN.utf8" in locales else "C.UTF-8"
        env = isolated_environment(workdir, TZ="Pacific/Kiritimati", LC_ALL=language,
                                   LANG=language, GIT_CEILING_DIRECTORIES=workdir)
        for name in ("VELKARO_DIST", "VELKARO_RELEASE_WORK", "SOURCE_DATE_EPOCH"):
            env.pop(name, None)
        result = subprocess.run(["bash", "-c", "umask 0002 && exec ./scripts/release"], cwd=tree,
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=RELEASE_DEADLINE)
        self.assertEqual(result.returncode, 0, result.stdout[-5000:])
        again = os.path.join(tree, "dist")
        first, second = read_sums(DIST), read_sums(again)
        # The files built, byte for byte; the source archive is the one the
        # second build came from.
        self.assertEqual(sorted(FILES[:-1] + [BUILDINFO]), sorted(second))
        differing = [name for name in FILES[:-1] if first[name] != second[name]]
        self.assertEqual(differing, [], "built again in %s under %s" % (tree, language))
        records = []
        for folder in (DIST, again):
            with open(os.path.join(folder, BUILDINFO), encoding="utf-8") as f:
                records.append(re.findall(r"^(Git-Commit|Source-Date-Epoch): (.+)$", f.read(),
                                          re.M))
        self.assertEqual(records[0], records[1])


class OneVersion(unittest.TestCase):
    """Configuring a copy of the source in which the version is said two ways
    fails, with a line that says where."""

    CASES = [
        ("nothing", "src/Unit1.layout", "Caption = 'Velkaro v%s'" % VERSION,
         "Caption = 'Velkaro v%s'" % VERSION, None),
        ("the caption", "src/Unit1.layout", "Caption = 'Velkaro v%s'" % VERSION,
         "Caption = 'Velkaro v%s.9'" % VERSION,
         "The window's caption in src/Unit1.layout says 'Velkaro v%s.9', but "
         "project(VERSION) is %s" % (VERSION, VERSION)),
        ("the release notes", "CHANGELOG.md", "## %s - " % VERSION, "## %s.9 - " % VERSION,
         "CHANGELOG.md: the newest release is %s.9, but project(VERSION) is %s"
         % (VERSION, VERSION)),
    ]

    def test_configuring_fails_when_the_versions_differ(self):
        workdir = tempfile.mkdtemp(prefix="velkaro-version-")
        self.addCleanup(shutil.rmtree, workdir, True)
        env = isolated_environment(workdir)
        for what, path, before, after, message in self.CASES:
            with self.subTest(what=what):
                source = os.path.join(workdir, what.replace(" ", "-"), "source")
                shutil.copytree(SOURCE, source,
                                ignore=shutil.ignore_patterns(".git", *NOT_SOURCE))
                with open(os.path.join(source, path), encoding="utf-8") as f:
                    text = f.read()
                self.assertIn(before, text)
                with open(os.path.join(source, path), "w", encoding="utf-8") as f:
                    f.write(text.replace(before, after, 1))
                build = os.path.join(source, "..", "build")
                result = run(["cmake", "-S", source, "-B", build, "-G", "Ninja",
                              "-DVELKARO_TESTS=OFF"], env=env, timeout=300)
                if message is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    # The package is there to build; CPack's archive of the
                    # whole working tree is not (scripts/release makes the
                    # source archive with git archive).
                    targets = run(["cmake", "--build", build, "--target", "help"], env=env,
                                  check=True).stdout.split()
                    self.assertIn("package:", targets)
                    self.assertNotIn("package_source:", targets)
                    continue
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, " ".join(result.stderr.split()))


if __name__ == "__main__":
    unittest.main()
