"""The Debian package: built with CPack from this build, installed on this
machine with apt as a user would install it, started from the application menu's
entry on a virtual desktop, and removed again without a trace."""

import configparser
import glob
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

from desktop import DEADLINE, MAIN_CAPTION, Program, VirtualDesktop, die_with_parent

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
CPACK = os.environ.get("CPACK", "cpack")
CPACK_CONFIG = os.environ.get("VELKARO_CPACK_CONFIG",
                              os.path.join(SOURCE, "build", "CPackConfig.cmake"))
PACKAGE = "velkaro"
INSTALLED_PROGRAM = "/usr/bin/velkaro"
ICON_SIZES = (32, 48, 64, 128, 256)
# The package manager may be busy with another installation; wait for it.
APT_LOCK_WAIT = 600


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def as_root(command):
    return command if os.geteuid() == 0 else ["sudo", "-n"] + command


def why_not_root():
    """None when this user may run commands as root without being asked for a
    password (installing the package needs it); otherwise the reason."""
    if os.geteuid() == 0:
        return None
    if not shutil.which("sudo"):
        return "installing the package needs root, and this user is not root and has no sudo"
    try:
        result = run(["sudo", "-n", "true"], stdin=subprocess.DEVNULL, timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        return "installing the package needs root, and 'sudo -n true' did not answer"
    if result.returncode != 0:
        return ("installing the package needs root, and this user is not root and may not use"
                " sudo without a password: " + (result.stderr.strip() or "sudo -n true failed"))
    return None


def apt_get(*arguments):
    env = dict(os.environ, LC_ALL="C", DEBIAN_FRONTEND="noninteractive")
    return run(as_root(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=%d" % APT_LOCK_WAIT]
                       + list(arguments)), env=env, timeout=APT_LOCK_WAIT + 300)


def package_status(name):
    """dpkg's status line of the package, or None when dpkg knows nothing of it."""
    result = run(["dpkg-query", "-W", "-f=${Status}", name])
    return result.stdout if result.returncode == 0 and result.stdout.strip() else None


def newly_installed(apt_output):
    """The packages that apt says it installs afresh."""
    match = re.search(r"The following NEW packages will be installed:\n((?:  .*\n)+)", apt_output)
    return match.group(1).split() if match else []


def read_png(path):
    """width, height and rows of (r, g, b, a) of an 8-bit RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(path + " is no PNG")
    position, compressed = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise AssertionError("%s: not plain 8-bit RGBA" % path)
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    raw = zlib.decompress(compressed)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - up_left
                nearest = min((abs(estimate - left), 0, left), (abs(estimate - up), 1, up),
                              (abs(estimate - up_left), 2, up_left))[2]
                line[i] = (line[i] + nearest) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return width, height, rows


def read_ico(path):
    """The pixels of a one-image, 16-colour ICO as rows of (r, g, b, a)."""
    with open(path, "rb") as f:
        data = f.read()
    _, _, count = struct.unpack("<HHH", data[:6])
    width, height, _, _, _, bits, _, offset = struct.unpack("<BBBBHHII", data[6:22])
    if count != 1 or bits != 4:
        raise AssertionError(path + " is not one 16-colour image")
    header_size = struct.unpack("<I", data[offset:offset + 4])[0]
    palette_start = offset + header_size
    palette = [data[palette_start + 4 * i:palette_start + 4 * i + 3][::-1] for i in range(16)]
    pixels_start = palette_start + 64
    colour_stride = (width // 2 + 3) // 4 * 4
    mask_stride = (width // 8 + 3) // 4 * 4
    mask_start = pixels_start + colour_stride * height
    rows = []
    for y in reversed(range(height)):  # bitmaps are stored bottom-up
        row = []
        for x in range(width):
            byte = data[pixels_start + y * colour_stride + x // 2]
            index = byte >> 4 if x % 2 == 0 else byte & 0x0F
            clear = data[mask_start + y * mask_stride + x // 8] >> (7 - x % 8) & 1
            row.append(tuple(palette[index]) + (0 if clear else 255,))
        rows.append(row)
    return rows


def same_pixel(a, b):
    # Where both are fully transparent, the colour does not show.
    return a == b or (a[3] == 0 and b[3] == 0)


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


class InstalledProgram(Program):
    """The program as the package installed it, not the one in the build."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.started = time.monotonic()
        self.process = subprocess.Popen([INSTALLED_PROGRAM], env=desktop.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        preexec_fn=die_with_parent)


class DebianPackage(unittest.TestCase):
    def setUp(self):
        reason = why_not_root()
        if reason:
            self.skipTest(reason)
        if package_status(PACKAGE) or os.path.exists(INSTALLED_PROGRAM):
            self.skipTest("velkaro is installed on this machine already; the test would remove it")
        self.folder = tempfile.mkdtemp(prefix="velkaro-package-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        # apt reads the package as its own unprivileged user.
        os.chmod(self.folder, 0o755)
        result = run([CPACK, "-G", "DEB", "--config", CPACK_CONFIG, "-B", self.folder],
                     timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        packages = glob.glob(os.path.join(self.folder, "*.deb"))
        self.assertEqual(len(packages), 1, packages)
        self.deb = packages[0]

    def control_field(self, field):
        return run(["dpkg-deb", "-f", self.deb, field]).stdout.strip()

    def install(self):
        """Installs the package with apt; removes it, and whatever came with it, at the end."""
        self.installed_files = []
        self.pulled_in = []
        self.addCleanup(self.remove)
        result = apt_get("install", "--no-install-recommends", self.deb)
        self.pulled_in = [name for name in newly_installed(result.stdout) if name != PACKAGE]
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.installed_files = [path for path in run(["dpkg-query", "-L", PACKAGE]).stdout.split()
                                if os.path.isfile(path)]

    def remove(self):
        result = apt_get("purge", PACKAGE, *self.pulled_in)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIsNone(package_status(PACKAGE), "purged: dpkg keeps no record of it")
        self.assertEqual([path for path in self.installed_files if os.path.lexists(path)], [])

    def test_package_installs_a_desktop_program_and_leaves_nothing_behind(self):
        self.assertEqual(self.control_field("Package"), PACKAGE)
        depends = [d.strip().split()[0] for d in self.control_field("Depends").split(",")]
        self.assertIn("fonts-wqy-microhei", depends)
        self.assertIn("libqt6widgets6", depends, "computed from the binary")
        recommends = self.control_field("Recommends").split(", ")
        for name in depends + recommends:
            with self.subTest(known_to_apt=name):
                self.assertRegex(run(["apt-cache", "policy", name]).stdout,
                                 r"Candidate: (?!\(none\))")

        self.install()
        self.assertIn(INSTALLED_PROGRAM, self.installed_files)

        entries = [p for p in self.installed_files if p.startswith("/usr/share/applications/")]
        self.assertEqual(len(entries), 1, entries)
        entry_path = entries[0]
        desktop_id = os.path.basename(entry_path)
        result = run(["desktop-file-validate", entry_path])
        self.assertEqual((result.returncode, result.stdout), (0, ""), "desktop-file-validate")
        entry = read_desktop_entry(entry_path)
        self.assertEqual(shutil.which(entry["Exec"].split()[0], path="/usr/bin:/bin"),
                         INSTALLED_PROGRAM)
        for key in ("Name", "Comment"):
            with self.subTest(key=key):
                self.assertTrue(entry[key], "an English fallback")
                self.assertRegex(entry[key + "[zh_CN]"], r"[\u4e00-\u9fff]", "in Chinese")

        metainfo_path = "/usr/share/metainfo/" + desktop_id[:-len(".desktop")] + ".metainfo.xml"
        self.assertIn(metainfo_path, self.installed_files)
        result = run(["appstreamcli", "validate", "--no-net", metainfo_path], timeout=DEADLINE * 6)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        component = ElementTree.parse(metainfo_path).getroot()
        self.assertEqual(component.findtext("id"), desktop_id[:-len(".desktop")])
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"), desktop_id)

        # The menu shows the theme's icon that the entry names; every size is
        # the design of the window's own icon, pixel for pixel.
        design = read_ico(os.path.join(SOURCE, "resources", "velkaro.ico"))
        for size in ICON_SIZES:
            with self.subTest(icon_size=size):
                path = "/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, entry["Icon"])
                self.assertIn(path, self.installed_files)
                width, height, rows = read_png(path)
                self.assertEqual((width, height), (size, size))
                scale = len(design)
                wrong = [(x, y) for y in range(size) for x in range(size)
                         if not same_pixel(rows[y][x],
                                           design[y * scale // size][x * scale // size])]
                self.assertEqual(wrong, [])

        # Started as the menu starts it, the window appears, belongs to the
        # entry, and ends as it always does.
        desktop = VirtualDesktop()
        self.addCleanup(desktop.close)
        program = InstalledProgram(desktop)
        self.addCleanup(program.stop)
        window = program.wait_for_main_window()
        wm_class = re.findall(r'"([^"]*)"', desktop.run("xprop", "-id", window, "WM_CLASS"))
        self.assertEqual(wm_class[-1:], [entry["StartupWMClass"]])
        self.assertEqual(desktop.find_window(MAIN_CAPTION), window)
        desktop.key("Return")  # the close button has the focus
        self.assertEqual(program.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
