#!/usr/bin/env python3
"""Links a program on the web backend and checks its list of waiting calls.

    check_waits.py [--waits=PATTERN,...] --only=PATTERN,PATTERN,... LINK COMMAND...

The link runs with -sASYNCIFY_ADVISE, which makes emscripten say, for every
function that may be on the stack when the program waits, why it thinks so
and whether the list (-sASYNCIFY_ONLY) instruments it. A function that the
list leaves out and that is on the stack at a wait ends the page there, so
the link fails instead when

- a function calls a waiting import (a pause, the wait for input or for the
  message box, the browser's turn) directly, or through functions that it
  calls directly, and the list leaves it out;
- the same for the class library's own calls that may wait (--waits: a
  pause, a message box, a click, which runs a handler), which reach the
  imports through virtual calls that emscripten cannot follow: so a
  function of the program's that pauses or clicks fails by name;
- a pattern of the list instruments nothing: it names a function that is no
  longer there, after a rename, say, and the function it meant is left out.

What emscripten cannot tell is where an indirect call (a virtual function, a
std::function) leads, so it assumes that any may lead to a wait. The list
therefore names such functions by their part (any Click(), any handler that
takes its sender), not by their class, and a new class needs no entry.

Waits reached through an indirect call are proven by the page's tests
instead: they run a build with emscripten's assertions, which stops the
program in the first function a wait unwinds through that the list leaves
out, and names it.

The rest of the link's output passes through as it is.
"""

import os
import re
import subprocess
import sys

ADVICE = re.compile(r"^\[asyncify\] (.*?)(?: is an import that can change the state|"
                    r" can change the state due to (.*)|'s state is set based on the only-list to ([01]))$")


def unescape(name):
    """The function's name as the source spells it: the name section escapes
    characters such as spaces and parentheses as \\XX."""
    return re.sub(r"\\([0-9a-f]{2})", lambda hex_digits: chr(int(hex_digits.group(1), 16)), name)


def matcher(pattern):
    """A list pattern as emscripten reads it: '*' is any run of characters,
    '#' stands for '&'."""
    parts = (re.escape(part) for part in pattern.replace("#", "&").split("*"))
    return re.compile(".*".join(parts) + r"\Z", re.DOTALL)


def main(argv):
    waits = []
    if len(argv) > 1 and argv[1].startswith("--waits="):
        waits = [matcher(pattern) for pattern in argv[1][len("--waits="):].split(",")]
        argv = argv[:1] + argv[2:]
    if len(argv) < 3 or not argv[1].startswith("--only="):
        sys.exit(__doc__)
    patterns = argv[1][len("--only="):].split(",")
    # Binaryen prints its advice from as many threads as it works on, and
    # their lines run into each other: on one thread they stay whole.
    link = subprocess.run(argv[2:] + ["-sASYNCIFY_ADVISE"], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True,
                          env=dict(os.environ, BINARYEN_CORES="1"))
    imports, direct_callers, instrumented, unreadable = set(), {}, set(), []
    for line in link.stdout.splitlines():
        advice = ADVICE.match(line)
        if not advice:
            if "[asyncify]" in line:
                unreadable.append(line)
            else:
                print(line)
            continue
        name, cause, only = advice.groups()
        name = unescape(name)
        if cause is not None:
            direct_callers.setdefault(unescape(cause), set()).add(name)
        elif only is not None:
            if only == "1":
                instrumented.add(name)
        else:
            imports.add(name)
    if link.returncode != 0:
        return link.returncode

    problems = [f"emscripten's advice cannot be read: {line}" for line in unreadable]
    # invoke_* carry calls that may throw back into the module (dynCall_*):
    # where those lead is the indirect calls' question, not a wait of their own.
    waiting_imports = {name for name in imports if "invoke_" not in name}
    if not waiting_imports:
        problems.append("emscripten named no import that waits: the check has nothing to go by")
    # Each function that may wait, with the wait it reaches by direct calls
    # alone. The library's waits are known by name where the optimizer has
    # left them functions of their own.
    library_waits = {name for name in instrumented if any(wait.match(name) for wait in waits)}
    reaches = {name: name for name in waiting_imports | library_waits}
    callees = sorted(reaches)
    while callees:
        callee = callees.pop()
        for caller in sorted(direct_callers.get(callee, ())):
            if caller not in reaches:
                reaches[caller] = reaches[callee]
                callees.append(caller)
    for name, waits in sorted(reaches.items()):
        if name not in instrumented and name not in waiting_imports:
            problems.append(f"{name} waits ({waits}) and is not in the list")
    for pattern in patterns:
        if not any(matcher(pattern).match(name) for name in instrumented):
            problems.append(f"the list's {pattern!r} names no function of the program")
    for problem in problems:
        print(f"check_waits.py: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
