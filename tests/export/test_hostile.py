"""zelkrin-export against what a hostile or unlucky user does: outputs that are no regular
file, outputs that name one file, writers that run at once or are killed, and values that
are empty, loosely written or unsafe to echo; each gets one clear error and loses no file."""

import fcntl
import os
import signal
import socket
import stat
import subprocess
import tempfile
import threading
import time
import unittest

from requirements import not_here

EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
NOBODY = 65534


def export(*args, cwd=None, timeout=120):
    result = subprocess.run([EXPORTER, *args], capture_output=True, cwd=cwd, timeout=timeout)
    return (result.returncode, result.stdout.decode(errors="replace"),
            result.stderr.decode(errors="replace"))


def first_line(path):
    with open(path, "rb") as f:
        return f.readline().decode(errors="replace")


def temporaries(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith(".zelkrin-"))


class HostileTest(unittest.TestCase):
    def setUp(self):
        if not EXPORTER:
            self.fail("ZELKRIN_EXPORT must name the built exporter")
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def assert_refused(self, args, status, message):
        """One line on stderr that says `message`, the status, nothing on stdout."""
        code, out, err = export(*args, cwd=self.dir.name, timeout=30)
        self.assertEqual((code, out), (status, ""), err)
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertTrue(err.startswith("zelkrin-export: error: "), err)
        self.assertIn(message, err)
        return err


class OutputKindTest(HostileTest):
    def make_device(self, name):
        """A character device of our own (the null device's numbers) where root may make
        one; otherwise a link to /dev/null, which an ordinary user cannot replace."""
        if os.geteuid() == 0:
            os.mknod(self.path(name), stat.S_IFCHR | 0o666, os.makedev(1, 3))
        else:
            os.symlink("/dev/null", self.path(name))

    def test_what_is_no_regular_file_is_refused_before_anything_is_written(self):
        os.mkfifo(self.path("pipe.glb"))
        os.mkfifo(self.path("pipe.mtl"))
        os.mkfifo(self.path("game_LOD1.glb"))
        self.make_device("mynull")
        os.symlink(self.path("mynull"), self.path("dev.glb"))
        os.symlink("pipe.glb", self.path("to-pipe.stl"))
        listener = socket.socket(socket.AF_UNIX)
        self.addCleanup(listener.close)
        listener.bind(self.path("sock.obj"))
        device = "a character device"
        cases = [
            (["pipe.glb"], "output is a FIFO: pipe.glb; only a regular file is replaced"),
            (["dev.glb"], f"output is {device}: dev.glb (a link to {self.path('mynull')})"),
            (["to-pipe.stl"], "output is a FIFO: to-pipe.stl (a link to ./pipe.glb)"),
            (["sock.obj"], "output is a socket: sock.obj"),
            (["pipe.obj"], "output is a FIFO: pipe.mtl"),
            (["--lods", "16,8", "--split", "game.glb"], "output is a FIFO: game_LOD1.glb"),
        ]
        before = {n: os.lstat(self.path(n)) for n in os.listdir(self.dir.name)}
        for args, message in cases:
            with self.subTest(args=args):
                self.assert_refused(["--seed", "5", "ok.glb", *args], 1, message)
                after = {n: os.lstat(self.path(n)) for n in os.listdir(self.dir.name)}
                self.assertEqual(after.keys(), before.keys(), "nothing written, ok.glb neither")
                for name, info in before.items():
                    self.assertEqual(stat.S_IFMT(after[name].st_mode), stat.S_IFMT(info.st_mode),
                                     name)
                    self.assertEqual(after[name].st_ino, info.st_ino, name)

    def test_a_level_or_material_file_that_names_another_output_is_refused(self):
        os.symlink("a.mtl", self.path("x.glb"))
        cases = [
            (["--lods", "64,16", "--split", "a.glb", "a_LOD0.glb"],
             "level 0 of a.glb, a_LOD0.glb, names the same file as the output a_LOD0.glb"),
            (["--lods", "64,16", "--split", "b_LOD0.glb", "b.glb"],
             "level 0 of b.glb, b_LOD0.glb, names the same file as the output b_LOD0.glb"),
            (["a.obj", "x.glb"],
             "the material file a.mtl of a.obj names the same file as the output x.glb"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assert_refused(["--seed", "5", *args], 2, message)
                self.assertEqual(os.listdir(self.dir.name), ["x.glb"])


class WritersTest(HostileTest):
    def test_concurrent_writers_of_one_obj_leave_a_pair_of_one_run(self):
        """Fifty calls, started at once, write one .obj, each its own seed; all succeed, the
        pair that stands after each round is one call's, and so is every pair that a reader
        holding the directory's lock, shared, reads while they run. Without the lock, a
        round in five or so leaves a mixed pair here."""
        obj, mtl = self.path("one.obj"), self.path("one.mtl")
        done, mixed = threading.Event(), []

        def read_pairs():
            folder = os.open(self.dir.name, os.O_RDONLY | os.O_DIRECTORY)
            try:
                while not done.is_set():
                    fcntl.flock(folder, fcntl.LOCK_SH)
                    try:
                        pair = (first_line(obj), first_line(mtl))
                    except FileNotFoundError:
                        pair = ("", "")
                    fcntl.flock(folder, fcntl.LOCK_UN)
                    if pair[0] != pair[1]:
                        mixed.append(pair)
            finally:
                os.close(folder)

        reader = threading.Thread(target=read_pairs)
        reader.start()
        self.addCleanup(reader.join)
        self.addCleanup(done.set)
        for round in range(40):
            with self.subTest(round=round):
                # Each waits for the end of one pipe, which comes to all of them at once.
                gate, opening = os.pipe()
                calls = [subprocess.Popen(["sh", "-c", 'read _; exec "$0" "$@"', EXPORTER, "-q",
                                           "--seed", str(100 * round + n), "--detail", "8", obj],
                                          stdin=gate, stderr=subprocess.PIPE)
                         for n in range(50)]
                os.close(gate)
                os.close(opening)
                failures = []
                for call in calls:
                    err = call.communicate(timeout=120)[1].decode(errors="replace")
                    if call.returncode != 0:
                        failures.append(err)
                self.assertEqual(failures, [])
                self.assertEqual(first_line(obj), first_line(mtl))
                self.assertEqual(temporaries(self.dir.name), [])
        done.set()
        reader.join()
        self.assertFalse(mixed, f"{len(mixed)} mixed pairs read under the directory's lock, "
                                f"first {mixed[:1]}")

    def test_a_killed_writers_temporary_is_removed_by_the_next_call_and_no_other(self):
        # A writer killed while it writes: a texture and six levels take long to write.
        for attempt in range(20):
            call = subprocess.Popen([EXPORTER, "-q", "--seed", "5", "--texture", "4096", "--lods",
                                     "512,256,128,64,32,16", "--split", self.path("big.glb")])
            while call.poll() is None and not temporaries(self.dir.name):
                time.sleep(0.001)
            call.send_signal(signal.SIGKILL)
            call.wait()
            if temporaries(self.dir.name):
                break
            for name in os.listdir(self.dir.name):
                os.remove(self.path(name))
        else:
            self.fail("no writer was killed while it wrote, in 20 attempts")
        left = temporaries(self.dir.name)
        # Beside the dead writer's: a live writer's (this test holds its lock), names that
        # are not the exporter's, a FIFO, and another user's.
        others = [".zelkrin-live01", ".zelkrin-notours", "zelkrin-abcdef", ".zelkrin-fifo01"]
        for name in others[:3]:
            with open(self.path(name), "w") as f:
                f.write("x")
        live = open(self.path(".zelkrin-live01"))
        self.addCleanup(live.close)
        fcntl.flock(live, fcntl.LOCK_EX)
        os.mkfifo(self.path(".zelkrin-fifo01"))
        if os.geteuid() == 0:
            with open(self.path(".zelkrin-theirs"), "w") as f:
                f.write("x")
            os.chown(self.path(".zelkrin-theirs"), NOBODY, NOBODY)
            others.append(".zelkrin-theirs")
        code, _, err = export("-q", "--seed", "6", self.path("small.obj"), timeout=30)
        self.assertEqual(code, 0, err)
        names = set(os.listdir(self.dir.name))
        self.assertFalse(names & set(left), f"the dead writer's {left} are left")
        self.assertEqual(names, {"small.obj", "small.mtl", *others})


class ValuesTest(HostileTest):
    def test_every_option_refuses_an_empty_value_as_it_refuses_a_bad_one(self):
        options = ["--seed", "--generation", "--size", "--count", "--scale", "--height",
                   "--detail", "--lods", "--texture", "--jobs", "--origin", "--base",
                   "--preset", "--traits", "--cap-color", "--spot-color", "--stem-color",
                   "--spots", "--cap-width", "--cap-height", "--stem-swell"]
        for option in options:
            with self.subTest(option=option):
                err = self.assert_refused([option, "", "a.glb"], 2,
                                          f"zelkrin-export: error: {option} ")
                self.assertIn("''", err)
                self.assertEqual(os.listdir(self.dir.name), [])

    def test_numbers_are_decimal_with_spaces_around_them_ignored_alike(self):
        reference = {}
        for option, value in [("--spots", "9"), ("--cap-width", "9.5"), ("--detail", "9")]:
            for text in [value, " " + value, value + " ", f"\t{value} "]:
                with self.subTest(option=option, text=text):
                    code, _, err = export("-q", "--seed", "5", option, text, self.path("a.stl"))
                    self.assertEqual(code, 0, err)
                    with open(self.path("a.stl"), "rb") as f:
                        stl = f.read()[80:]
                    self.assertEqual(stl, reference.setdefault(option, stl))
        for option, text in [("--cap-width", "0x1.2p3"), ("--cap-width", "inf"),
                             ("--cap-width", "nan"), ("--spots", "+9"), ("--spots", "0x9"),
                             ("--scale", "0x1p1"), ("--scale", "infinity"), ("--height", "0x8"),
                             ("--height", "1e999")]:
            with self.subTest(option=option, text=text):
                self.assert_refused([option, text, "a.glb"], 2, f"not '{text}'")

    def test_what_an_error_echoes_is_escaped_and_short(self):
        with open(self.path("raw.json"), "wb") as f:
            f.write(b'{"\x1b]0;owned\x07' + b"x" * 100000 + b'": 1}')
        with open(self.path("\x1b[2Jbad.json"), "w") as f:
            f.write('{"x": 1}')
        with open(self.path("escaped.json"), "wb") as f:
            f.write(b'{"\\u001b]0;owned\\u0007' + b"x" * 100000 + b'": 1}')
        cases = [
            (["--cap-width", "\x1b[31m9"], "--cap-width must be a number, not '\\u001b[31m9'"),
            (["--preset", "\x1b[2J"], "--preset '\\u001b[2J': there is no preset \"\\u001b[2J\""),
            (["--spots", "9" * 100000], "--spots must be a whole number from 0 to 12, not '999"),
            (["--traits", "raw.json"], "a string holds the control character U+001B"),
            (["--traits", "\x1b[2Jbad.json"], "--traits \\u001b[2Jbad.json: unknown trait x"),
            (["--\x1b[2J"], "--\\u001b[2J"),
            (["--traits", "escaped.json"], 'unknown trait "\\u001b]0;owned\\u0007xxx'),
        ]
        for args, message in cases:
            with self.subTest(args=[a[:20] for a in args]):
                err = self.assert_refused([*args, "a.glb"], 2, message)
                self.assertFalse([c for c in err[:-1] if ord(c) < 0x20], err)
                self.assertLess(len(err), 300, err)


if __name__ == "__main__":
    unittest.main()
