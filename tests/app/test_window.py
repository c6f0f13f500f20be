"""The viewer's window, its first frame, its commands and resizing, in a real X server."""

import unittest

from harness import ViewerTest, cap_colors, fits_color, is_grey, wait_until


def only_grey(image):
    lit = image.lit()
    return bool(lit) and all(is_grey(p) for _, _, p in lit)


def only_cap(image, color):
    lit = image.lit()
    return bool(lit) and all(fits_color(p, color) for _, _, p in lit)


def strongly_colored(image):
    return sum(1 for _, _, p in image.lit() if max(p) - min(p) >= 20)


def black(image):
    return not image.lit()


class WindowTest(ViewerTest):
    def test_window_has_its_title_size_and_position(self):
        self.assertEqual(self.viewer.geometry(), (100, 100, 640, 480))

    def test_first_frame_shows_the_seeds_cap_colour_white_spots_and_stem(self):
        first, second = cap_colors(2)
        image = self.viewer.last
        for corner in [(0, 0), (639, 0), (0, 479), (639, 479)]:
            self.assertEqual(image.at(*corner), (0, 0, 0))
        lit = image.lit()
        grey = [p for _, _, p in lit if is_grey(p)]
        colored = [p for _, _, p in lit if not is_grey(p)]
        self.assertGreater(len(grey), 2000, "white stem and spots")
        self.assertGreater(len(colored), 10000, "coloured cap")
        self.assertTrue(all(fits_color(p, first) for p in colored))
        self.assertFalse(all(fits_color(p, second) for p in colored))
        # The stem hangs below the cap, at the bottom of the toadstool.
        _, _, _, bottom = image.bounds()
        self.assertTrue(all(is_grey(p) for x, y, p in lit if y >= bottom - 5))

    def test_toggles_hide_and_show_each_object(self):
        (color,) = cap_colors(1)
        start = self.viewer.last
        only1 = self.viewer.press("2")
        self.assertTrue(only_cap(only1, color))
        self.assertGreater(strongly_colored(only1), 10000)
        self.assertLess(len(only1.lit()), len(start.lit()), "spots leave holes in the cap")
        self.assertTrue(black(self.viewer.press("1")), "both hidden: only background")
        only2 = self.viewer.press("2")
        self.assertTrue(only_grey(only2))
        self.assertEqual(self.viewer.press("1"), start)

    def test_regenerate_keeps_a_hidden_object_hidden(self):
        first, second = cap_colors(2)
        only2 = self.viewer.press("1")
        self.assertTrue(only_grey(only2))
        regenerated = self.viewer.press("r", "a new toadstool")
        self.assertTrue(only_grey(regenerated), "object 1 stays hidden")
        self.assertNotEqual(regenerated.bounds(), None)
        shown = self.viewer.press("1")
        colored = [p for _, _, p in shown.lit() if not is_grey(p)]
        self.assertGreater(len(colored), 5000)
        self.assertTrue(all(fits_color(p, second) for p in colored))
        self.assertFalse(all(fits_color(p, first) for p in colored))

    def test_keys_that_are_no_command_change_nothing(self):
        start = self.viewer.last
        self.viewer.key("x", "R", "Q", "3", "space", "Escape", "F1")
        # Two toggles after them: the picture only comes back if the keys before changed nothing.
        self.viewer.press("1")
        self.assertEqual(self.viewer.press("1"), start)
        self.assertIsNone(self.viewer.process.poll())

    def test_resizing_keeps_the_scale_of_the_shorter_side(self):
        left, top, right, bottom = self.viewer.last.bounds()
        width, height = right - left, bottom - top

        def size(image):
            l, t, r, b = image.bounds()
            return r - l, b - t, (l + r) / 2 - image.width / 2, (t + b) / 2 - image.height / 2

        cx = (left + right) / 2 - 320
        cy = (top + bottom) / 2 - 240
        for w, h, scale in [(960, 480, 1.0), (480, 640, 1.0), (800, 600, 1.25), (640, 480, 1.0)]:
            with self.subTest(size=(w, h)):
                image = self.viewer.resize(w, h)
                iw, ih, icx, icy = size(image)
                self.assertAlmostEqual(iw, width * scale, delta=3)
                self.assertAlmostEqual(ih, height * scale, delta=3)
                self.assertAlmostEqual(icx, cx * scale, delta=2)
                self.assertAlmostEqual(icy, cy * scale, delta=2)

    def test_a_one_pixel_window_keeps_running_and_recovers(self):
        # X allows no window of zero size; one pixel is the smallest the viewer can get.
        self.viewer.display.run("xdotool", "windowsize", "--sync", self.viewer.window, "1", "1")
        wait_until(lambda: self.viewer.screenshot().width == 1, what="a 1 x 1 window")
        image = self.viewer.resize(300, 200)
        self.assertIsNone(self.viewer.process.poll())
        left, top, right, bottom = image.bounds()
        self.assertLess(right - left, 300)
        self.assertLess(bottom - top, 200)

    def test_q_quits_with_status_zero(self):
        self.viewer.key("q")
        self.assertEqual(self.viewer.wait_exit(), 0)
        self.assertEqual(self.viewer.process.stdout.read(), b"")

    def test_menu_quit_quits_with_status_zero(self):
        x, y = self.viewer.screen_point(200, 200)
        display = self.viewer.display
        display.run("xdotool", "mousemove", "--sync", x, y, "mousedown", "2")

        left, top, width, height = wait_until(
            lambda: display.window_geometry("-name", "freeglut menu"), what="the menu")
        # Four entries of equal height; the last is "[q] Quit".
        display.run("xdotool", "mouseup", "2", "mousemove", "--sync", str(left + width // 2),
                 str(top + height * 7 // 8), "click", "2")
        self.assertEqual(self.viewer.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
