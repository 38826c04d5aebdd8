"""The Windows installer of the release under Wine: installed for the machine
with msiexec /i /qn, started from where it went, replaced by itself over an
older version, refused over a newer one, and uninstalled with /x without a
trace.

Two things Wine does its own way are noted, not tested as faults of the
installer: Wine puts a shortcut for all users into the per-user Start menu,
and leaves behind an exe that is running when it is uninstalled (the program
is ended before that here).

Needs VELKARO_DIST (a folder made by scripts/release), VELKARO_WINDOWS_BUILD
(for the test driver) and WINE_PREFIX, a ready prefix (tests/wine/make-prefix)
that is copied, not changed. VELKARO_PACKAGE names the package, x64 (the
default) or x86, and VELKARO_PROGRAM_FILES the folder of C: it goes into:
"Program Files", or "Program Files (x86)" for the x86 package on 64-bit
Windows."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "../.."))
DIST = os.environ.get("VELKARO_DIST", os.path.join(SOURCE, "dist"))
WINDOWS_BUILD = os.environ.get("VELKARO_WINDOWS_BUILD", os.path.join(SOURCE, "build-windows"))
BASE_PREFIX = os.environ.get("WINE_PREFIX", os.path.join(SOURCE, "build", "tests", "wineprefix"))
PACKAGE = os.environ.get("VELKARO_PACKAGE", "x64")
# The release's name for each package's Windows.
BITS = {"x64": "win64", "x86": "win32"}[PACKAGE]
PROGRAM_FILES = os.environ.get("VELKARO_PROGRAM_FILES", "Program Files")
DEADLINE = 300
# A 32-bit package on 64-bit Windows writes the machine's settings into the
# registry's 32-bit view, under Wow6432Node.
SOFTWARE = (r"Software\\Wow6432Node\\" if PACKAGE == "x86" and PROGRAM_FILES.endswith("(x86)")
            else r"Software\\")
UNINSTALL = SOFTWARE + r"Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(Velkaro VERSION ([0-9.]+) ", f.read(), re.M).group(1)


VERSION = project_version()
OLDER = "0.9"


def read_registry(path):
    """Wine's registry file as {key: {name: raw value}}."""
    keys, key = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = re.match(r"^\[(.*)\] \d+", line)
            if match:
                key = keys.setdefault(match.group(1), {})
            elif key is not None:
                match = re.match(r'^("(?:[^"\\]|\\.)*"|@)=(.*)$', line.rstrip("\n"))
                if match:
                    key[match.group(1).strip('"')] = match.group(2)
    return keys


def text_value(raw):
    """A REG_SZ value as Wine writes it: "text", or str(2):"text"."""
    match = re.match(r'^(?:str\(2\):)?"(.*)"$', raw)
    return match.group(1).replace("\\\\", "\\") if match else None


class Installer(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.mkdtemp(prefix="velkaro-installer-")
        cls.prefix = os.path.join(cls.workdir, "prefix")
        subprocess.run(["cp", "-a", BASE_PREFIX, cls.prefix], check=True)
        env = dict(os.environ)
        for name in ("home", "config", "data", "config-dirs", "data-dirs"):
            os.makedirs(os.path.join(cls.workdir, name))
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(WINEPREFIX=cls.prefix, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                   HOME=os.path.join(cls.workdir, "home"),
                   XDG_CONFIG_HOME=os.path.join(cls.workdir, "config"),
                   XDG_DATA_HOME=os.path.join(cls.workdir, "data"),
                   XDG_CONFIG_DIRS=os.path.join(cls.workdir, "config-dirs"),
                   XDG_DATA_DIRS=os.path.join(cls.workdir, "data-dirs"))
        cls.env = env
        cls.newer = os.path.join(DIST, "Velkaro-%s-%s.msi" % (VERSION, BITS))
        # The older version: the same files, made into an installer of a
        # lower version by the same script as the release's.
        files = os.path.join(cls.workdir, "files")
        with zipfile.ZipFile(os.path.join(DIST, "Velkaro-%s-%s.zip" % (VERSION, BITS))) as archive:
            archive.extractall(files)
        files = os.path.join(files, "Velkaro-%s-%s" % (VERSION, BITS))
        shutil.copy(os.path.join(SOURCE, "resources", "velkaro.ico"), files)
        cls.older = os.path.join(cls.workdir, "Velkaro-%s-%s.msi" % (OLDER, BITS))
        subprocess.run([os.path.join(SOURCE, "scripts", "make-msi"), OLDER, files, cls.older,
                        PACKAGE],
                       check=True, env=dict(env, SOURCE_DATE_EPOCH="1800000000"),
                       capture_output=True)
        cls.files = files

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.workdir, True)

    def wine(self, *command):
        result = subprocess.run(["wine"] + list(command), env=self.env, capture_output=True,
                                text=True, timeout=DEADLINE)
        # Wine writes the registry out as its server ends.
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=DEADLINE)
        return result

    def msiexec(self, action, package):
        return self.wine("msiexec", action, "Z:" + package.replace("/", "\\"), "/qn").returncode

    def installed_products(self):
        """The uninstall entries named Velkaro: {key: values}."""
        keys = read_registry(os.path.join(self.prefix, "system.reg"))
        return {key: values for key, values in keys.items()
                if key.startswith(UNINSTALL)
                and text_value(values.get("DisplayName", "")) == "Velkaro"}, keys

    def program_folder(self):
        return os.path.join(self.prefix, "drive_c", PROGRAM_FILES, "Velkaro")

    def shortcuts(self):
        # Where Windows puts a shortcut for all users, and where Wine does.
        return (glob.glob(os.path.join(self.prefix, "drive_c", "ProgramData", "Microsoft",
                                       "Windows", "Start Menu", "Programs", "Velkaro.lnk"))
                + glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData",
                                         "Roaming", "Microsoft", "Windows", "Start Menu",
                                         "Programs", "Velkaro.lnk")))

    def assert_installed(self, version):
        products, keys = self.installed_products()
        self.assertEqual(len(products), 1, products)
        values = next(iter(products.values()))
        self.assertEqual(text_value(values["DisplayVersion"]), version)
        self.assertEqual(text_value(values["Publisher"]), "Velkaro developers")
        self.assertEqual(text_value(values["InstallLocation"]), "C:\\%s\\Velkaro\\" % PROGRAM_FILES)
        self.assertRegex(text_value(values["UninstallString"]), r"^MsiExec\.exe /X\{[0-9A-F-]{36}\}$")
        installed = sorted(os.listdir(self.program_folder()))
        self.assertEqual(installed, ["LICENSE.txt", "NOTICE-gcc-runtime.txt",
                                     "NOTICE-mingw-w64.txt", "Velkaro.exe"])
        # The size Add/Remove Programs shows, in KB.
        size = sum(os.path.getsize(os.path.join(self.program_folder(), name))
                   for name in installed)
        self.assertEqual(text_value(values["Size"]), str((size + 1023) // 1024))
        for name in installed:
            with open(os.path.join(self.files, name), "rb") as a, \
                    open(os.path.join(self.program_folder(), name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        # Its icon there is the program's own.
        product_code = values["UninstallString"].split("/X")[1].strip('"')
        icons = [text_value(v.get("ProductIcon", '""')) for key, v in keys.items()
                 if key.startswith(r"Software\\Classes\\Installer\\Products\\")
                 and text_value(v.get("ProductName", '""')) == "Velkaro"]
        self.assertEqual(len(icons), 1, icons)
        self.assertTrue(icons[0].startswith("C:\\windows\\Installer\\" + product_code), icons)
        icon = os.path.join(self.prefix, "drive_c", *icons[0][3:].split("\\"))
        with open(icon, "rb") as a, open(os.path.join(SOURCE, "resources", "velkaro.ico"),
                                          "rb") as b:
            self.assertEqual(a.read(), b.read())
        # The value that stands for the shortcut, which uninstalling removes.
        self.assertEqual(keys[SOFTWARE + "Velkaro"].get("StartMenuShortcut"), "dword:00000001")
        # One shortcut, to the installed program.
        shortcuts = self.shortcuts()
        self.assertEqual(len(shortcuts), 1, shortcuts)
        with open(shortcuts[0], "rb") as f:
            link = f.read()
        target = "C:\\%s\\Velkaro\\Velkaro.exe" % PROGRAM_FILES
        self.assertTrue(target.encode() in link or target.encode("utf-16-le") in link, link)

    def test_install_start_upgrade_and_uninstall(self):
        self.assertEqual(self.msiexec("/i", self.older), 0)
        self.assert_installed(OLDER)

        # The newer version replaces the older one: one entry, its version.
        self.assertEqual(self.msiexec("/i", self.newer), 0)
        self.assert_installed(VERSION)

        # The installed program starts, from where it is, with its window.
        result = subprocess.run(
            [os.path.join(HERE, "run-case"), self.prefix,
             os.path.join(WINDOWS_BUILD, "tests", "velkaro_driver.exe"), "window",
             os.path.join(self.program_folder(), "Velkaro.exe")],
            env=self.env, capture_output=True, text=True, timeout=DEADLINE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        # An older version does not go over a newer one.
        self.assertNotEqual(self.msiexec("/i", self.older), 0)
        self.assert_installed(VERSION)

        self.assertEqual(self.msiexec("/x", self.newer), 0)
        products, keys = self.installed_products()
        self.assertEqual(products, {})
        self.assertFalse(os.path.exists(self.program_folder()))
        self.assertEqual(self.shortcuts(), [])
        self.assertNotIn(SOFTWARE + "Velkaro", keys)
        left = [key for key, values in keys.items()
                if key.startswith(r"Software\\Classes\\Installer\\Products\\")
                and text_value(values.get("ProductName", '""')) == "Velkaro"]
        self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main()
