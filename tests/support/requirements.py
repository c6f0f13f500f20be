"""What a test needs that a machine may lack, and what happens where it is missing.

Two kinds of lack:
- a tool or package that the test command installs (tools/test-packages.txt, the npm
  packages of the build tree, a target it builds): the test is skipped with a plain
  message, and under CI=true, where the test command has installed everything, it fails
  instead, so that a test never stops running silently;
- something that no command installs (a machine that cannot mount a tmpfs, a run that is
  not as root): the test is skipped, in CI too.

    from requirements import missing, needs, not_here

    @needs(shutil.which("blender"), "Blender (Debian's blender)")
    class AddOn(unittest.TestCase): ...

    if not shutil.which("abidiff"):
        missing("abidiff (Debian's abigail-tools)")
"""

import functools
import os
import unittest

IN_CI = os.environ.get("CI") == "true"


def missing(what):
    """Stops the running test for `what`, which the test command installs: a skip, or under
    CI=true a failure."""
    if IN_CI:
        raise AssertionError(f"CI=true, and {what} is missing, though the test command "
                             "installs it")
    raise unittest.SkipTest(f"skipped: {what} is missing")


def not_here(why):
    """Skips the running test for a lack that no command installs."""
    raise unittest.SkipTest(f"skipped: {why}")


def needs(available, what):
    """A decorator of a test or a test class that runs it where `available` is true, and
    otherwise stops it as missing(what) does."""
    def decorate(test):
        if available:
            return test
        if isinstance(test, type):
            def set_up_class(cls):
                missing(what)
            test.setUpClass = classmethod(set_up_class)
            return test

        @functools.wraps(test)
        def stopped(*args, **kwargs):
            missing(what)
        return stopped
    return decorate
