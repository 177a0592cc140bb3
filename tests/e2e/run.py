"""Runs one end-to-end test module against a built binary.

usage: run.py --binary PATH [--artifacts DIR] MODULE

Each test keeps its screenshots, logs and error output in a folder under DIR; the folder of
a module whose tests all passed is removed.
"""

import argparse
import importlib
import os
import shutil
import sys
import tempfile
import unittest

import harness


def case_id(test):
    # A failing subtest reports itself; count the test it belongs to.
    return getattr(test, "test_case", test).id()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--artifacts")
    parser.add_argument("module")
    options = parser.parse_args()

    artifacts = os.path.join(os.path.abspath(options.artifacts or tempfile.gettempdir()),
                             f"tabrino-e2e-{options.module}")
    shutil.rmtree(artifacts, ignore_errors=True)
    harness.E2ETestCase.binary = os.path.abspath(options.binary)
    harness.E2ETestCase.artifacts = artifacts

    suite = unittest.defaultTestLoader.loadTestsFromModule(importlib.import_module(options.module))
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    failed = len({case_id(t) for t, _ in result.failures + result.errors}
                 | {case_id(t) for t in result.unexpectedSuccesses})
    passed = max(result.testsRun - failed - len(result.skipped), 0)
    if failed == 0:
        shutil.rmtree(artifacts, ignore_errors=True)
    else:
        print(f"artifacts kept in {artifacts}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
