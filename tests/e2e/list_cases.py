"""Prints the ids of the test cases of one test module, one a line, as
unittest's loader finds them: module.Class.method. The build registers each
with CTest. Fails, saying why, when the module cannot be loaded or has no
test of its own.

Usage: python3 list_cases.py MODULE (run from the module's folder)"""

import importlib
import os
import sys
import unittest


def case_ids(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from case_ids(test)
        else:
            yield test.id()


def main(module_name):
    sys.path.insert(0, os.getcwd())
    loader = unittest.TestLoader()
    # An error in the module, on import, is raised here and ends the listing.
    module = importlib.import_module(module_name)
    ids = list(case_ids(loader.loadTestsFromModule(module)))
    if loader.errors:
        sys.exit("%s: the test loader failed:\n%s" % (module_name, "\n".join(loader.errors)))
    # A test case class imported from another module carries that module's
    # name: it is not one of this module's cases.
    own = [test_id for test_id in ids if test_id.startswith(module_name + ".")]
    if not own:
        sys.exit("%s: no test cases found" % module_name)
    for test_id in own:
        print(test_id)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
