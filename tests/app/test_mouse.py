"""Turning and zooming with the mouse, in a real X server."""

import unittest

from harness import Viewer, ViewerTest, is_grey

CENTRE = (320, 240)


def spot_blobs(image):
    """Connected patches of white spot on the upper cap, as (area, centre x, centre y).

    A spot pixel is grey with cap colour on both sides in its row; only rows above the
    middle of the toadstool count, so the stem never does."""
    _, top, _, bottom = image.bounds()
    middle = (top + bottom) // 2
    spot = set()
    for y in range(top, middle):
        row = [image.at(x, y) for x in range(image.width)]
        colored = [x for x, p in enumerate(row) if max(p) > 0 and not is_grey(p)]
        if colored:
            spot.update((x, y) for x in range(colored[0], colored[-1])
                        if max(row[x]) > 0 and is_grey(row[x]))
    blobs = []
    while spot:
        stack = [spot.pop()]
        members = []
        while stack:
            x, y = stack.pop()
            members.append((x, y))
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in spot:
                    spot.remove(n)
                    stack.append(n)
        blobs.append((len(members), sum(m[0] for m in members) / len(members),
                      sum(m[1] for m in members) / len(members)))
    return [b for b in blobs if b[0] >= 100]


def front_spot_motion(before, after):
    """How far the spot nearest the picture's middle column moved, as (dx, dy) in pixels."""
    _, x0, y0 = min(spot_blobs(before), key=lambda b: abs(b[1] - CENTRE[0]))
    _, x1, y1 = min(spot_blobs(after), key=lambda b: (b[1] - x0) ** 2 + (b[2] - y0) ** 2)
    return x1 - x0, y1 - y0


def differing_fraction(a, b):
    diff = sum(1 for i in range(0, len(a.pixels), 3) if a.pixels[i:i + 3] != b.pixels[i:i + 3])
    return diff / (a.width * a.height)


def width(image):
    left, _, right, _ = image.bounds()
    return right - left + 1


class MouseTest(ViewerTest):
    def drag(self, button, *moves, start=CENTRE):
        """Drags from `start` by each (dx, dy) in turn, then waits for the frame."""
        x, y = start
        path = []
        for dx, dy in moves:
            x, y = x + dx, y + dy
            path.append((x, y))
        self.viewer.drag(button, start, *path)
        return self.viewer.settle()

    def test_a_drag_right_and_back_returns_the_picture(self):
        start = self.viewer.last
        turned = self.drag(1, (30, 0), (30, 0))
        self.assertGreater(differing_fraction(start, turned), 0.02)
        back = self.drag(1, (-20, 0), (-40, 0))
        self.assertLess(differing_fraction(start, back), 0.002)

    def test_a_drag_to_the_right_moves_the_facing_side_right(self):
        start = self.viewer.last
        turned = self.drag(1, (4, 0))
        # A turn about the screen's vertical axis keeps every point's height on screen.
        self.assertEqual(start.bounds()[1::2], turned.bounds()[1::2])
        dx, dy = front_spot_motion(start, turned)
        self.assertGreater(dx, 5)
        self.assertLess(abs(dy), dx / 2)

    def test_an_upward_drag_moves_the_facing_side_up(self):
        start = self.viewer.last
        tipped = self.drag(1, (0, -4))
        # A turn about the screen's horizontal axis keeps every point's left-right position.
        self.assertEqual(start.bounds()[0::2], tipped.bounds()[0::2])
        self.assertNotEqual(start.bounds()[1::2], tipped.bounds()[1::2])
        dx, dy = front_spot_motion(start, tipped)
        self.assertLess(dy, -5)
        self.assertLess(abs(dx), abs(dy))

    def test_right_drag_zooms_and_stops_at_the_limits(self):
        at3 = width(self.viewer.last)
        at4 = width(self.drag(3, (0, -100)))  # zoom 3 -> 4
        self.assertAlmostEqual(at4 / at3, 4 / 3, delta=0.02)
        at2 = width(self.drag(3, (-100, 0), (0, 100)))  # 4 -> 2: left and down both shrink
        self.assertAlmostEqual(at2 / at3, 2 / 3, delta=0.02)
        self.assertEqual(width(self.drag(3, (60, 60))), at2, "right and down cancel")

        # A press must land in the window; the drag may then leave it (the window is at
        # 100, 100 on a 1920 x 1200 screen). Each of these moves 570 or 1000 pixels.
        up, down = (0, -570), (0, 1000)
        # 3 + 4 x 5.7 passes the upper limit; 19 back down gives 1 only if it stopped at 20.
        for _ in range(4):
            self.drag(3, up, start=(320, 475))
        self.drag(3, down, start=(320, 5))
        at1 = width(self.drag(3, (0, 900), start=(320, 5)))
        self.assertAlmostEqual(at1 / at3, 1 / 3, delta=0.02)
        # 1 - 10 passes the lower limit; 0.9 back up gives 1 only if it stopped at 0.1.
        self.drag(3, down, start=(320, 5))
        self.assertEqual(width(self.drag(3, (0, -90), start=(320, 475))), at1)

    def test_the_view_survives_toggles_resizes_and_regeneration(self):
        self.drag(1, (7, 4))
        turned = self.drag(3, (0, 150))  # zoom 3 -> 1.5
        self.viewer.press("2")
        self.assertEqual(self.viewer.press("2"), turned)
        self.viewer.resize(900, 700)
        self.assertEqual(self.viewer.resize(640, 480), turned)

        # Regenerate, then undo the zoom and the turn: the second toadstool at the start view.
        self.viewer.key("r")
        self.drag(3, (0, -150))
        self.drag(1, (0, -4))
        undone = self.drag(1, (-7, 0))
        self.viewer.close()
        fresh = Viewer(self.display)
        self.addCleanup(fresh.close)
        fresh.key("r")
        expected = fresh.settle()
        self.assertLess(differing_fraction(undone, expected), 0.002)


if __name__ == "__main__":
    unittest.main()
