"""A tool run as subprocess.run runs it, its output read as bytes and decoded as UTF-8 with
errors replaced.

A tool may print bytes that are not UTF-8: admesh prints an STL's 80-byte header as a C
string, and so whatever a header without a NUL is followed by in its memory. Decoded
strictly, one such byte ends the test with a UnicodeDecodeError instead of a report, and
only on the machines where it happens to be there.

    from tool_output import run_tool

    report = run_tool(["admesh", path], check=True, timeout=300).stdout
"""

import subprocess


def decoded(data):
    """Bytes as text, each byte that is not UTF-8 replaced; None stays None."""
    return None if data is None else data.decode(errors="replace")


def run_tool(args, check=False, input=None, **kwargs):
    """subprocess.run(args, ...) with stdout and stderr captured unless given, and both
    decoded; `input` may be text. With check, a failure raises CalledProcessError with the
    decoded output."""
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    if isinstance(input, str):
        input = input.encode()
    result = subprocess.run(args, input=input, **kwargs)
    result.stdout, result.stderr = decoded(result.stdout), decoded(result.stderr)
    if check:
        result.check_returncode()
    return result
