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
"""
import os
import re
import sys
import time
import zipfile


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


if __name__ == "__main__":
    command, *arguments = sys.argv[1:]
    {"zip": make_zip, "headers": write_headers}[command](*arguments)
