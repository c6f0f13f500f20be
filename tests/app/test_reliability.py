"""Long use and hostile input against the real viewer in a real X server."""

import os
import random
import unittest

from harness import TIMEOUT, VIEWER, Display, ViewerTest, is_grey, wait_until
from tool_output import run_tool

SOAK = os.environ.get("ZELKRIN_SOAK", "")


def sensible(image):
    """A toadstool is on screen: cap colour and white both show."""
    lit = image.lit()
    return (len(lit) > 500 and any(is_grey(p) for _, _, p in lit)
            and any(not is_grey(p) for _, _, p in lit))


class HostileInputTest(ViewerTest):
    def test_every_other_key_leaves_the_picture_alone(self):
        start = self.viewer.last
        printable = "".join(chr(c) for c in range(32, 127) if chr(c) not in "qr12")
        latin1 = "".join(chr(c) for c in range(0xA0, 0x100))
        self.viewer.focus()
        self.display.run("xdotool", "type", "--delay", "2", printable + latin1)
        controls = [f"ctrl+{c}" for c in "abcdefghijklmnopstuvwxyz"]
        self.viewer.key(*controls, "Escape", "BackSpace", "Tab", "Return", "Delete",
                        "F1", "F12", "Left", "Up", "Home", "shift+q", "shift+r")
        self.assertEqual(self.viewer.settle(), start)

    def test_ten_thousand_wild_motions_in_each_mode(self):
        rng = random.Random(5)

        def storm(button):
            # Positions across the whole 1920 x 1200 screen, far outside the window too.
            moves = []
            for _ in range(10000):
                moves += ["mousemove", str(rng.randrange(1920)), str(rng.randrange(1200))]
            self.display.run("xdotool", "mousemove", "--sync", *self.viewer.screen_point(320, 240),
                             "mousedown", str(button), *moves, "mouseup", str(button))
            self.assertIsNone(self.viewer.process.poll())
            return self.viewer.settle()

        turned = storm(1)
        self.assertTrue(sensible(turned))
        storm(3)
        # Drive the zoom to its lower limit, then 2.9 up: back to 3 exactly, which only
        # works when the storm left a finite zoom within its limits.
        self.viewer.drag(3, (320, 5), (320, 1005))
        self.viewer.drag(3, (320, 5), (320, 1005))
        self.viewer.drag(3, (320, 475), (320, 185))
        self.assertEqual(self.viewer.settle(), turned)

    def test_both_buttons_pressed_and_released_in_every_order(self):
        for first, second in [(1, 3), (3, 1)]:
            for released_first in (first, second):
                released_last = second if released_first == first else first
                with self.subTest(press=(first, second), release=(released_first, released_last)):
                    x, y = self.viewer.screen_point(320, 240)
                    self.display.run(
                        "xdotool", "mousemove", "--sync", x, y, "mousedown", str(first),
                        "mousemove_relative", "--", "5", "-5", "mousedown", str(second),
                        "mousemove_relative", "--", "5", "-5", "mouseup", str(released_first),
                        "mousemove_relative", "--", "-7", "3", "mouseup", str(released_last))
                    self.assertTrue(sensible(self.viewer.settle()))
        self.assertIsNone(self.viewer.process.poll())

    def test_a_window_larger_than_the_screen_and_back(self):
        start = self.viewer.last
        self.display.run("xdotool", "windowsize", "--sync", self.viewer.window, "4000", "3000")
        self.viewer.key("1")
        self.viewer.key("1")

        def centre_lit():
            crop = self.viewer.screenshot(crop="64x64+1968+1468")
            return all(v > 0 for v in crop.pixels[-64 * 3:])

        # At 4000 x 3000 the shorter side is 3000 pixels: the cap's middle fills the centre.
        wait_until(centre_lit, what="the magnified frame")
        self.assertEqual(self.viewer.resize(640, 480), start)


class SoakTest(unittest.TestCase):
    def test_a_thousand_regenerations_and_ten_thousand_frames(self):
        display = Display()
        self.addCleanup(display.close)
        result = run_tool([SOAK, "1000", "10000"], env=display.env, timeout=900)
        print(result.stdout.strip())
        self.assertEqual(result.returncode, 0, result.stderr)


class BadStartTest(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)

    def run_viewer(self, *args):
        return run_tool([VIEWER, *args], env=self.display.env, timeout=TIMEOUT)

    def test_glut_reports_bad_options_and_unreachable_displays(self):
        free = next(n for n in range(99, 200)
                    if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                    and not os.path.exists(f"/tmp/.X{n}-lock"))
        for args in (["-geometry"], ["-display"], ["-display", f":{free}"]):
            with self.subTest(args=args):
                result = self.run_viewer(*args)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertTrue(lines)
                self.assertTrue(all(line.startswith("freeglut") for line in lines), lines)


if __name__ == "__main__":
    unittest.main()
