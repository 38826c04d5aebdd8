"""Processes that a test starts, and that end with it whatever ends it.

Popen(..., preexec_fn=die_with_parent) asks the kernel to kill the child
(SIGKILL) as soon as the test's process is gone, however it went: a test
killed with SIGKILL, or by CTest's timeout, leaves no X server, web server
or browser of its own behind. Where the test ends as it should, it ends its
children itself, as before."""

import ctypes
import os
import signal
import subprocess
import sys

PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    """In the child, between fork and exec: its parent's end is its own."""
    if _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_PDEATHSIG) failed")


# The guard: it waits, doing nothing, for the signal that its parent's end
# sends it, then ends the processes it guards: those it was given by number,
# and with --environment ENTRY every process whose environment has ENTRY.
# SIGTERM is blocked from before the guard runs, so that it is never lost.
_GUARD = """
import os, signal, sys
signal.sigwait({signal.SIGTERM})
arguments = sys.argv[1:]
pids = set()
if arguments[:1] == ["--environment"]:
    entry = arguments[1].encode()
    arguments = arguments[2:]
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % name, "rb") as environ:
                if entry in environ.read().split(b"\\0"):
                    pids.add(int(name))
        except OSError:
            pass  # gone meanwhile, or not ours to read
pids.update(int(pid) for pid in arguments)
pids.discard(os.getpid())
for pid in pids:
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
"""


def _guard_setup():
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    if _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_PDEATHSIG) failed")


def guard(pids=(), environment=None):
    """For processes that another program started, such as the browser a
    driver starts or the buses and servers that a session starts on demand:
    a guard process that kills them once the test's process is gone. They
    are given by number, or by an entry of the environment that they all
    inherit ("HOME=/tmp/...", say). Kill the guard (its kill()) once they
    have ended as they should."""
    marked = ["--environment", environment] if environment else []
    return subprocess.Popen([sys.executable, "-c", _GUARD, *marked, *map(str, pids)],
                            stdin=subprocess.DEVNULL, preexec_fn=_guard_setup)


def processes_with_argument(argument):
    """The processes whose command line has this argument, as /proc has them."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(os.path.join("/proc", name, "cmdline"), "rb") as file:
                arguments = file.read().split(b"\0")
        except OSError:
            continue  # gone meanwhile
        if argument.encode() in arguments:
            found.append(int(name))
    return found


def processes_with_environment(entry):
    """The living processes whose environment has this entry ("NAME=value"),
    as /proc has them: those that are gone but not yet waited for are not."""
    found = []
    needle = entry.encode()
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(os.path.join("/proc", name, "environ"), "rb") as file:
                if needle not in file.read().split(b"\0"):
                    continue
            with open(os.path.join("/proc", name, "stat"), "rb") as stat:
                if stat.read().rsplit(b")", 1)[1].split()[0] != b"Z":
                    found.append(int(name))
        except OSError:
            continue  # gone meanwhile, or not ours to read
    return found
