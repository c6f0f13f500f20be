"""Runs the real viewer on its own Xvfb display and reads its window back.

Every process started here is ended here, by its own process group; nothing is
looked up or killed by name.
"""

import calendar
import glob
import os
import signal
import subprocess
import time
import unittest

from tool_output import run_tool

VIEWER = os.environ.get("ZELKRIN_VIEWER", "")
PROBE = os.environ.get("ZELKRIN_PROBE", "")

# The clock the viewer sees at start, and so its random seed.
FAKE_START = "2026-12-22 10:00:00"
SEED = calendar.timegm(time.strptime(FAKE_START, "%Y-%m-%d %H:%M:%S"))

FAKETIME_LIBRARY = next(iter(glob.glob("/usr/lib/*/faketime/libfaketime.so.1")), "")

WINDOW_TITLE = "Zelkrin"
TIMEOUT = 20.0


def wait_until(condition, timeout=TIMEOUT, what="condition"):
    """Polls until condition() returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def cap_colors(count):
    """The cap colours of the first `count` toadstools of the fixed seed."""
    out = run_tool([PROBE, str(SEED), str(count)], check=True)
    return [tuple(float(v) for v in line.split()) for line in out.stdout.splitlines()]


def end_group(process):
    """Ends a process started here in a session of its own, with whatever it started."""
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(5)
    except ProcessLookupError:
        process.wait()
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class Display:
    """An Xvfb server on a free display number, ready when started.

    -noreset: by default the server resets whenever its last client leaves, and a
    client connecting during the reset is turned away; the tests connect and leave
    all the time (xdotool, import)."""

    def __init__(self, size="1920x1200x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        # Xvfb writes the display number once it accepts connections.
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name, LIBGL_ALWAYS_SOFTWARE="1", TZ="UTC")

    def run(self, *args, check=True):
        return run_tool(list(args), env=self.env, check=check, timeout=TIMEOUT)

    def window_geometry(self, *xwininfo_args):
        """(left, top, width, height) of a mapped window, or None while it is not shown."""
        out = self.run("xwininfo", *xwininfo_args, check=False).stdout
        if "IsViewable" not in out:
            return None
        info = dict(line.strip().partition(":")[::2] for line in out.splitlines() if ":" in line)
        return tuple(int(info[key].strip()) for key in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def close(self):
        end_group(self.process)


class Image:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def points(self):
        for y in range(self.height):
            for x in range(self.width):
                yield x, y, self.at(x, y)

    def lit(self):
        """The pixels that are not background black."""
        return [(x, y, p) for x, y, p in self.points() if max(p) > 0]

    def bounds(self):
        lit = self.lit()
        if not lit:
            return None
        xs = [x for x, _, _ in lit]
        ys = [y for _, y, _ in lit]
        return min(xs), min(ys), max(xs), max(ys)

    def __eq__(self, other):
        return (self.width, self.height, self.pixels) == (other.width, other.height, other.pixels)


def parse_ppm(data):
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + 3 * width * height]
    return Image(width, height, pixels)


# Fixed-function lighting with the default material: 0.2 x 0.2 global ambient plus
# 0.5 x 0.2 light ambient, then 0.8 x (n . l) x the light's diffuse colour.
AMBIENT = 0.14 * 255


def fits_color(pixel, color, tolerance=3.0):
    """True when the pixel is the ambient grey plus some multiple of `color`."""
    c = [255 * v for v in color]
    p = [v - AMBIENT for v in pixel]
    scale = sum(a * b for a, b in zip(p, c)) / sum(a * a for a in c)
    return scale >= -0.01 and all(abs(a - scale * b) <= tolerance for a, b in zip(p, c))


def is_grey(pixel):
    return pixel[0] == pixel[1] == pixel[2]


class Viewer:
    """The viewer binary in a window of its own, started with the fixed clock."""

    def __init__(self, display, *args):
        self.display = display
        # libfaketime preloaded directly rather than through the faketime wrapper, which
        # forks and keeps a semaphore per process id that a killed run leaves behind.
        env = dict(display.env, LD_PRELOAD=FAKETIME_LIBRARY, FAKETIME="@" + FAKE_START,
                   FAKETIME_DONT_FAKE_MONOTONIC="1")
        self.process = subprocess.Popen([VIEWER, *args], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True)
        try:
            self.window = wait_until(self._find_window, what="the viewer's window")
            self.last = wait_until(self._drawn, what="the first frame")
        except BaseException:
            self.close()
            raise

    def _find_window(self):
        if self.process.poll() is not None:
            message = self.process.stderr.read().decode(errors="replace")
            raise AssertionError(f"viewer ended early with {self.process.returncode}: {message}")
        # The window is named when it is created and shown only later, once the viewer has
        # compiled its lists and entered its loop; import cannot read one not yet shown.
        out = self.display.run("xdotool", "search", "--onlyvisible", "--name",
                               f"^{WINDOW_TITLE}$", check=False)
        return out.stdout.split()[0] if out.stdout.strip() else None

    def _drawn(self):
        image = self.screenshot()
        return image if image.bounds() else None

    def geometry(self):
        return self.display.window_geometry("-id", self.window)

    def screenshot(self, crop=None):
        """The window's pixels, or those of a `crop` geometry such as "64x64+10+10"."""
        crop_args = ["-crop", crop] if crop else []
        data = subprocess.run(["import", "-window", self.window, *crop_args, "-depth", "8", "ppm:-"],
                              env=self.display.env, check=True, capture_output=True,
                              timeout=TIMEOUT).stdout
        return parse_ppm(data)

    def wait_for(self, condition, what):
        """Waits for a frame that satisfies condition(image) and returns it."""
        def check():
            image = self.screenshot()
            return image if condition(image) else None
        self.last = wait_until(check, what=what)
        return self.last

    def wait_for_change(self, what="a new frame"):
        before = self.last
        return self.wait_for(lambda image: not image == before, what)

    def focus(self):
        self.display.run("xdotool", "windowfocus", "--sync", self.window)

    def key(self, *keys):
        self.focus()
        self.display.run("xdotool", "key", "--delay", "20", *keys)

    def press(self, key, what=None):
        """Presses a key that must change the picture, and returns the new frame."""
        self.key(key)
        return self.wait_for_change(what or f"the frame after {key}")

    def settle(self):
        """Waits until every event sent so far has been handled, and returns the frame.

        Events are handled in order, so once the cap disappears after a `1` everything
        before it has been drawn; a second `1` brings the cap back."""
        self.key("1")
        self.wait_for(lambda image: all(is_grey(p) for _, _, p in image.lit()), "cap hidden")
        self.key("1")
        return self.wait_for(lambda image: any(not is_grey(p) for _, _, p in image.lit()),
                             "cap shown again")

    def resize(self, width, height):
        self.display.run("xdotool", "windowsize", "--sync", self.window, str(width), str(height))
        self.wait_for(lambda image: (image.width, image.height) == (width, height),
                      f"a {width} x {height} window")
        return self.settle()

    def screen_point(self, x, y):
        left, top, _, _ = self.geometry()
        return str(left + x), str(top + y)

    def drag(self, button, start, *path):
        """Presses `button` at window point `start`, moves along `path`, releases."""
        args = ["mousemove", "--sync", *self.screen_point(*start), "mousedown", str(button)]
        for point in path:
            args += ["mousemove", "--sync", *self.screen_point(*point)]
        args += ["mouseup", str(button)]
        self.display.run("xdotool", *args)

    def wait_exit(self):
        try:
            return self.process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the viewer did not end")

    def close(self):
        # Quitting lets libfaketime remove its shared-memory files; a signal would not.
        if self.process.poll() is None and getattr(self, "window", None):
            try:
                self.key("q")
                self.process.wait(5)
            except (subprocess.SubprocessError, AssertionError):
                pass
        end_group(self.process)
        self.process.stdout.close()
        self.process.stderr.close()
        # The server drops the window once the viewer's connection is gone; a new viewer
        # may get the same window id, so wait for the old one to vanish.
        if getattr(self, "window", None):
            wait_until(lambda: self.display.run("xwininfo", "-id", self.window,
                                                check=False).returncode != 0,
                       what="the old window to close")
            self.window = None


class ViewerTest(unittest.TestCase):
    """Each test gets a fresh display and a fresh viewer on it."""

    def setUp(self):
        if not VIEWER or not PROBE:
            self.fail("ZELKRIN_VIEWER and ZELKRIN_PROBE must name the built binaries")
        self.display = Display()
        self.addCleanup(self.display.close)
        self.viewer = Viewer(self.display)
        self.addCleanup(self.viewer.close)
