#!/usr/bin/env python3
"""Helpers of scripts/release that no Debian tool does the same way twice.

  release-files.py zip OUTPUT FOLDER
      Packs FOLDER (its name becomes the archive's top folder) into the zip
      OUTPUT. Entries are sorted, dated SOURCE_DATE_EPOCH, and carry modes
      set here (0755 for folders and programs, 0644 for the rest), not those
      of the files on disk, which follow the umask of whoever built them.

  release-files.py headers NGINX_CONF OUTPUT
      Writes OUTPUT, the HTTP headers a host should send with the page, in the
      "_headers" form that several static hosts read, from the project's own
      nginx configuration, so that the two cannot drift apart.

  release-files.py buildinfo OUTPUT VERSION COMMIT FILE...
      Writes OUTPUT, a record of the build in the form of Debian's .buildinfo:
      the commit and SOURCE_DATE_EPOCH it was built from, the checksums of
      the FILEs, and every Debian package of the compilers, packers and
      libraries that went into them, at its exact version, so that whoever
      builds the release again knows what to install. It names no path,
      user, time or locale of the build.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

# The commands that the release runs to make its files, and the files that
# the compilers link into the programs, each found where the tool itself
# says it is: the packages behind them are those of whichever compiler
# version the system has (GCC 12 on Debian 12, 14 on Debian 13).
WINDOWS_COMPILERS = ["x86_64-w64-mingw32-g++", "i686-w64-mingw32-g++"]
BUILD_COMMANDS = (["g++", "ld", "x86_64-w64-mingw32-ld", "i686-w64-mingw32-ld", "em++", "cmake",
                   "cpack", "ninja", "dpkg-buildflags", "wixl", "msibuild", "faketime", "gzip",
                   "tar", "git"] + WINDOWS_COMPILERS)
LINKED_FILES = ([("g++", "libstdc++.a"), ("g++", "libc.so")]
                + [(compiler, library) for compiler in WINDOWS_COMPILERS
                   for library in ("libstdc++.a", "crt2.o", "libssp.a")])
# The Qt libraries the Debian package's program and module link with, and
# the zlib that this script's zips are deflated with (Python's zlib module
# links it), besides the interpreter running this script.
LIBRARIES = ["/usr/include/x86_64-linux-gnu/qt6/QtWidgets/qwidget.h",
             "/usr/lib/x86_64-linux-gnu/libQt6Widgets.so", "/lib/x86_64-linux-gnu/libz.so.1"]
# What em++ runs: its own package names them (clang, lld, llvm, binaryen,
# node).
EMSCRIPTEN = "emscripten"


def make_zip(output, folder):
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    # Zip keeps local times with two-second steps, and no time before 1980.
    date = time.gmtime(max(epoch, 315532800))[:6]
    top = os.path.basename(os.path.normpath(folder))
    entries = []
    for directory, subdirectories, files in os.walk(folder):
        subdirectories.sort()
        relative = os.path.relpath(directory, folder)
        name = top if relative == "." else top + "/" + relative.replace(os.sep, "/")
        entries.append((name + "/", None, 0o755))
        for file in sorted(files):
            path = os.path.join(directory, file)
            mode = 0o755 if file.endswith(".exe") else 0o644
            entries.append((name + "/" + file, path, mode))
    with zipfile.ZipFile(output, "w") as archive:
        for name, path, mode in sorted(entries):
            info = zipfile.ZipInfo(name, date)
            info.create_system = 3  # Unix, so that the modes count
            if path is None:
                info.external_attr = (0o040000 | mode) << 16 | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = (0o100000 | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)


def write_headers(nginx_conf, output):
    with open(nginx_conf, encoding="utf-8") as f:
        config = f.read()
    server = config[config.index("server {"):]
    headers = re.findall(r'^\s*add_header ([\w-]+) "([^"]*)" always;', server, re.M)
    types = re.search(r"types \{(.*?)\}", config, re.S).group(1)
    lines = [
        "# The HTTP headers the page needs from its host, in the _headers form",
        "# of several static hosts; scripts/nginx.conf.in in the source says the",
        "# same to nginx. Every file is also best sent gzipped, except the PNGs.",
        "/*",
    ]
    lines += ["  %s: %s" % header for header in headers]
    for line in types.strip().splitlines():
        kind, *extensions = line.strip().rstrip(";").split()
        if kind.startswith("text/") or kind.endswith("json"):
            kind += "; charset=utf-8"
        for extension in extensions:
            lines += ["/*.%s" % extension, "  Content-Type: %s" % kind]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def _query(*arguments):
    return subprocess.run(["dpkg-query", *arguments], check=True, capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C.UTF-8")).stdout


def _owner(path):
    """The package that holds the file, by its real path, under either of its
    names where /bin, /sbin and /lib are /usr's (dpkg knows one)."""
    real = os.path.realpath(path)
    merged = real[len("/usr"):] if real.startswith("/usr/") else "/usr" + real
    for candidate in (real, merged):
        try:
            return _query("--search", candidate).split(":", 1)[0].split(",")[0].strip()
        except subprocess.CalledProcessError:
            continue
    raise SystemExit("buildinfo: no package holds %s" % real)


def build_packages():
    packages = set()
    for command in BUILD_COMMANDS:
        found = shutil.which(command)
        if not found:
            raise SystemExit("buildinfo: %s is not installed" % command)
        packages.add(_owner(found))
    for compiler, name in LINKED_FILES:
        found = subprocess.run([compiler, "-print-file-name=" + name], check=True,
                               capture_output=True, text=True).stdout.strip()
        # A compiler answers with the bare name where it has no such file
        # (a MinGW-w64 runtime with a stack protector of its own needs no
        # libssp): then it links none.
        if os.path.isabs(found):
            packages.add(_owner(found))
    packages.update(_owner(path) for path in LIBRARIES + [sys.executable])
    packages.add(EMSCRIPTEN)
    depends = _query("--show", "--showformat=${Depends}", EMSCRIPTEN)
    packages.update(re.match(r"\s*([^\s:(]+)", item).group(1) for item in depends.split(","))
    versions = {}
    for line in _query("--show", "--showformat=${Package} ${Version}\n", *sorted(packages)).splitlines():
        name, version = line.split(" ", 1)
        versions[name] = version
    return versions


def write_buildinfo(output, version, commit, *files):
    lines = ["Format: 1.0", "Source: velkaro", "Version: %s" % version,
             "Git-Commit: %s" % commit,
             "Source-Date-Epoch: %s" % os.environ["SOURCE_DATE_EPOCH"],
             "Build-Architecture: amd64", "Checksums-Sha256:"]
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        lines.append(" %s %d %s" % (hashlib.sha256(data).hexdigest(), len(data),
                                    os.path.basename(path)))
    packages = build_packages()
    lines.append("Build-Tools:")
    lines += [" %s (= %s)%s" % (name, packages[name], "," if i < len(packages) - 1 else "")
              for i, name in enumerate(sorted(packages))]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    command, *arguments = sys.argv[1:]
    {"zip": make_zip, "headers": write_headers, "buildinfo": write_buildinfo}[command](*arguments)
