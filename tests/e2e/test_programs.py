"""The viewer, the service and the installed package, used as a person would use them."""

import gzip
import json
import math
import os
import re
import select
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from desktop import PATIENCE, Desktop, wait_for

BUILD = Path(os.environ["ORVEX_BUILD_DIR"])
VIEWER = BUILD / "bin/orvex-viewer"
SERVICE = BUILD / "bin/orvex-map-service"
README = Path(__file__).parents[2] / "README.md"

WATER = 0xA8D1EB
PARK = 0xCDE3BC
PIN = 0xE62828  # the README's POI

Camera = namedtuple("Camera", "longitude latitude level tilt rotation")


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.folder)
        self.environment = {name: value for name, value in os.environ.items()
                            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "DEBUG_CONSOLE")}
        self.environment |= {f"XDG_{kind}_HOME": str(self.folder / kind)
                             for kind in ("CACHE", "CONFIG", "DATA")}
        self.environment["no_proxy"] = "127.0.0.1"

    def run_program(self, *words):
        return subprocess.run([str(word) for word in words], env=self.environment, cwd=self.folder,
                              capture_output=True, text=True, timeout=PATIENCE)

    def succeed(self, *words):
        result = self.run_program(*words)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def start(self, *words, **options):
        process = subprocess.Popen([str(word) for word in words], env=self.environment,
                                   cwd=self.folder, text=True, **options)
        self.addCleanup(process.communicate)
        self.addCleanup(process.kill)
        return process

    def start_service(self, *options, program=SERVICE):
        process = self.start(program, "--certificate", "trust.pem", *options,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return process, process.stdout.readline().strip()

    def open_desktop(self):
        desktop = Desktop(self.folder)
        self.addCleanup(desktop.close)
        self.environment |= desktop.environment
        # SDL opens D-Bus with a window, and that library never frees its globals.
        (self.folder / "leaks").write_text("leak:libdbus-1\n")
        self.environment["LSAN_OPTIONS"] = f"suppressions={self.folder}/leaks"
        return desktop

    def write_area(self, name, kind, *others):
        """A data file that is one large square."""
        ring = [[9, 49], [11, 49], [11, 51], [9, 51], [9, 49]]
        feature = {"properties": {"kind": kind}, "geometry": {"type": "Polygon", "coordinates": [ring]}}
        with gzip.open(self.folder / name, "wt") as file:
            json.dump({"features": [feature, *others]}, file)
        return name


class Window(ProgramTest):
    def test_the_mouse_moves_the_map(self):
        desktop = self.open_desktop()
        output = self.folder / "output"
        with output.open("w") as file:
            viewer = self.start(VIEWER, "--size", "500x400", "--scale", 1, "--level", 16,
                                "--at", "126.9783,37.5640", stdout=file)

        def wait_for_camera(condition, what):
            def check():
                lines = re.findall("--at.*\n", output.read_text())
                return lines and condition(Camera(*map(float, re.findall(r"-?[\d.]+", lines[-1]))))
            wait_for(check, what)

        window = desktop.window()
        wait_for(lambda: desktop.count(WATER) > 5000, "the river")

        desktop.drag(1, (300, 200), (200, 230))
        wait_for_camera(lambda c: c.longitude > 126.9793 and c.latitude > 37.5642, "a pan")

        desktop.do("click", "--repeat", 8, "--delay", 40, 5)
        wait_for_camera(lambda c: c.level < 16, "a zoom")

        desktop.drag(3, (150, 200), (330, 200))
        wait_for_camera(lambda c: 5 < c.rotation < 355 and c.tilt == 0, "a turn")

        desktop.drag(3, (250, 330), (250, 130))
        wait_for_camera(lambda c: c.tilt > 5, "a tilt")

        self.assertEqual(desktop.count(PARK, left=520), 0)
        desktop.do("windowsize", window, 1000, 700)
        wait_for(lambda: desktop.count(PARK, left=520) > 100, "the map to fill the larger window")

        desktop.ask_to_close(window)
        self.assertEqual(viewer.wait(PATIENCE), 0)

    def test_the_mouse_moves_about_the_panorama(self):
        desktop = self.open_desktop()
        output = self.folder / "output"
        with output.open("w") as file:
            viewer = self.start(VIEWER, "--panorama", "--rotation", 90, "--tilt", 20,
                                "--size", "640x400", "--scale", 1, stdout=file)

        def wait_for_panorama(panorama, *click):
            """Clicks again while a move that was under way refuses it."""
            clicked = [-math.inf]

            def check():
                if f"panorama {panorama} " in output.read_text():
                    return True
                if click and time.monotonic() - clicked[0] > 1.5:
                    desktop.do("mousemove", "--window", window, *click)
                    clicked[0] = time.monotonic()
                return False
            wait_for(check, f"panorama {panorama}")

        window = desktop.window()
        wait_for_panorama(101)
        # Looking east, 20 degrees down: the road 14 degrees down lies 10 metres on, where the next
        # panorama stands.
        wait_for_panorama(102, 320, 166, "click", "--repeat", 2, "--delay", 80, 1)
        # The arrow to the one after lies below the middle.
        wait_for_panorama(103, 320, 268, "click", 1)

        desktop.ask_to_close(window)
        self.assertEqual(viewer.wait(PATIENCE), 0)

    def test_each_data_file_has_its_own_tiles_in_a_shared_cache(self):
        desktop = self.open_desktop()
        for kind, colour in ("water", WATER), ("park", PARK):
            viewer = self.start(VIEWER, "--data", self.write_area("area.gz", kind), "--at", "10,50",
                                "--size", "200x100", "--scale", 1, stdout=subprocess.DEVNULL)
            window = desktop.window()
            wait_for(lambda: desktop.count(colour) == 200 * 100, kind)
            desktop.ask_to_close(window)
            self.assertEqual(viewer.wait(PATIENCE), 0)

    def test_a_second_start_with_the_service_down_shows_what_is_cached(self):
        desktop = self.open_desktop()
        service, address = self.start_service("--data", self.write_area("lake.gz", "water"))
        for _ in "online", "offline":
            viewer = self.start(VIEWER, "--service", address, "--trust", "trust.pem", "--at", "10,50",
                                "--size", "200x100", "--scale", 1, stdout=subprocess.DEVNULL)
            window = desktop.window()
            wait_for(lambda: desktop.count(WATER) == 200 * 100, "the lake")
            desktop.ask_to_close(window)
            self.assertEqual(viewer.wait(PATIENCE), 0)
            wait_for(lambda: desktop.count(WATER) == 0, "the window to go")
            service.terminate()
            service.wait()


class Screenshot(ProgramTest):
    def test_needs_no_display_and_has_the_size_in_pixels(self):
        self.succeed(VIEWER, "--screenshot", "map.png", "--size", "300x200", "--scale", 2, "--tilt", 40)
        picture = (self.folder / "map.png").read_bytes()
        self.assertEqual(struct.unpack(">4sII", picture[12:24]), (b"IHDR", 300, 200))


def byte_values(png):
    """How many of the byte values a PNG's rows hold, from a sample: a few for a picture of one colour."""
    data, at = b"", 8
    while at < len(png):
        (length,), kind = struct.unpack(">I", png[at:at + 4]), png[at + 4:at + 8]
        if kind == b"IDAT":
            data += png[at + 8:at + 8 + length]
        at += 12 + length
    return len(set(zlib.decompress(data)[::101]))


class LargeScreenshot(ProgramTest):
    def test_a_start_from_the_disk_cache_waits_for_the_tiles_that_it_holds(self):
        # They ask nothing of the service, and at this size the first is drawn only after a quiet
        # longer than the service's would be.
        words = "--size", "7680x4320", "--scale", 1, "--level", 16, "--tilt", 54, "--screenshot"
        for picture in "first.png", "from-the-cache.png":
            self.succeed(VIEWER, *words, picture)
            self.assertGreater(byte_values((self.folder / picture).read_bytes()), 100, picture)


class Refusals(ProgramTest):
    def test_what_cannot_work_ends_with_one_line(self):
        (self.folder / "bad.json").write_text('{"features": [')
        (self.folder / "empty.pem").touch()
        stray = shutil.copy(VIEWER, self.folder)
        shot = "--screenshot", "map.png"
        for reason, *command in [
            ("no option --fast", VIEWER, "--fast"),
            ("--size can't be", VIEWER, "--size", "0x10"),
            ("--data needs a value", VIEWER, "--data"),
            ("No such file", VIEWER, "--data", "missing.json", *shot),
            ("not JSON", VIEWER, "--data", "bad.json", *shot),
            ("nothing is cached", VIEWER, "--service", "https://127.0.0.1:1", "--trust", "empty.pem", *shot),
            ("can't write", VIEWER, "--size", "64x64", "--screenshot", "no/folder/map.png"),
            ("bundle is missing", stray, *shot),
            ("bad.json: not JSON", SERVICE, "--data", "bad.json"),
            ("the options are", SERVICE, "--port", "70000"),
            ("the options are", SERVICE, "--write-dense-city", "101"),
        ]:
            with self.subTest(reason):
                result = self.run_program(*command)
                self.assertEqual(result.returncode, 1)
                self.assertRegex(result.stderr, rf"\A[^\n]*{reason}[^\n]*\n\Z")


class ServiceProgram(ProgramTest):
    def test_counts_bad_features_and_serves_until_it_is_stopped(self):
        service, address = self.start_service("--data", self.write_area("a.gz", "park", {}, 7))
        self.assertIn("skipped 2 bad features", service.stderr.readline())

        def status(path):
            return self.run_program("curl", "--silent", "--cacert", "trust.pem", "--path-as-is",
                                    "--output", "body", "--write-out", "%{http_code}",
                                    address + path).stdout

        (font,) = (BUILD / "share/orvex/bundle/assets/svc/fonts").glob("*.otf")
        self.assertEqual(status("/mapstyle/z/font/" + font.name.replace(" ", "%20")), "200")
        self.assertEqual((self.folder / "body").read_bytes(), font.read_bytes())
        self.assertEqual(status("/mapstyle/z/font/..%2Ffonts%2F" + font.name.replace(" ", "%20")), "404")
        self.assertEqual(status("/v1/view/ZELv2/orvexmap/map?app_info=00"), "403")

        service.terminate()
        self.assertEqual(service.wait(PATIENCE), 0)

    def test_writes_a_dense_city_that_it_then_serves_whole(self):
        result = self.run_program(SERVICE, "--write-dense-city", "2")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        city = json.loads(result.stdout)
        kinds = {feature["properties"]["kind"] for feature in city["features"]}
        self.assertEqual(kinds, {"land", "park", "building", "road", "poi"})
        (self.folder / "city.geojson").write_text(result.stdout)
        service, address = self.start_service("--data", "city.geojson")
        self.assertTrue(address.startswith("https://127.0.0.1:"), address)
        service.terminate()
        self.assertEqual(service.wait(PATIENCE), 0)
        self.assertEqual(service.stderr.read(), "")

    def test_help_goes_to_standard_output_and_a_wrong_option_to_standard_error(self):
        result = self.run_program(SERVICE, "--help")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertTrue(result.stdout.startswith("usage: orvex-map-service [--data FILE] [--port N]"))
        for promise in "--data FILE", "--certificate OUT.pem", "with 0, a free port", "base address", \
                       "until it is stopped":
            self.assertIn(promise, result.stdout)

        result = self.run_program(SERVICE, "--fast", "yes")
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertRegex(result.stderr, r"\A[^\n]*\[--data FILE\] \[--port N\][^\n]*try --help\n\Z")


class ShortMemory(ProgramTest):
    """The viewer whose main thread runs short of memory for a moment, at points across its start."""

    MOMENT_MS = 200

    def screenshot(self, name, **shortage):
        environment = self.environment | {"LD_PRELOAD": os.environ["ORVEX_SHORT_MEMORY"]}
        environment |= {key: str(value) for key, value in shortage.items()}
        words = (VIEWER, "--service", self.address, "--trust", "trust.pem", "--size", "320x240",
                 "--cache", name, "--screenshot", f"{name}.png")
        return subprocess.run([str(word) for word in words], env=environment, cwd=self.folder,
                              capture_output=True, text=True, timeout=PATIENCE)

    def test_says_that_memory_ran_short_or_writes_its_picture_once_memory_is_back(self):
        _, self.address = self.start_service()
        whole = self.screenshot("whole", ORVEX_SHORT_COUNT=1)
        self.assertEqual(whole.returncode, 0, whole.stderr)
        count = int(re.search(r"allocations of the main thread: (\d+)", whole.stderr)[1])
        points = range(count // 50, count, count // 50)
        with ThreadPoolExecutor(4) as runs:
            results = runs.map(lambda point: self.screenshot(
                f"short-{point}", ORVEX_SHORT_FROM=point, ORVEX_SHORT_FOR_MS=self.MOMENT_MS), points)
        outcomes = []
        for point, result in zip(points, results):
            picture = self.folder / f"short-{point}.png"
            if result.returncode == 0:
                self.assertGreater(byte_values(picture.read_bytes()), 20, point)
            else:
                # Only as the engine is made and started: it says so, and why.
                self.assertEqual(result.returncode, 1, f"{point}: {result.stderr}")
                self.assertIn("memory ran short", result.stderr, point)
                self.assertIn("engine", result.stderr, point)
            outcomes.append((point, result.returncode == 0))
        # Once the engine has started, a view or a picture that memory was short for is made again.
        first = next(point for point, drawn in outcomes if drawn)
        self.assertEqual([point for point, drawn in outcomes if not drawn and point > first], [])
        self.assertLess(first, count // 2)


class InstalledPackage(ProgramTest):
    def test_the_host_in_the_readme_builds_against_it_and_shows_the_town(self):
        prefix = self.folder / "prefix"
        self.succeed("cmake", "--install", BUILD, "--prefix", prefix)
        for language, name in ("cpp", "main.cpp"), ("cmake", "CMakeLists.txt"):
            (self.folder / name).write_text(re.search(f"```{language}\n(.*?)```", README.read_text(), re.S)[1])
        self.succeed("cmake", "-S", ".", "-B", "out", f"-DCMAKE_PREFIX_PATH={prefix}")
        self.succeed("cmake", "--build", "out")

        desktop = self.open_desktop()
        _, address = self.start_service(program=prefix / "bin/orvex-map-service")
        # Its lines reach the pipe as they are printed.
        host = self.start("stdbuf", "-oL", self.folder / "out/hello", address,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        window = desktop.window()
        wait_for(lambda: desktop.count(WATER) > 5000, "the river")
        pin = wait_for(lambda: desktop.count(PIN) > 100 and desktop.centre(PIN), "the pin")
        desktop.do("mousemove", *pin, "click", 1)
        heard = ""
        while not heard.endswith("was tapped"):  # the framework prints lines of its own too
            wait_for(lambda: select.select([host.stdout], [], [], 0)[0], "word of the tap")
            line = host.stdout.readline()
            self.assertNotEqual(line, "", "the host ended")
            heard = line.strip()
        self.assertEqual(heard, "agpplaces0 was tapped")
        desktop.ask_to_close(window)
        self.assertEqual(host.wait(PATIENCE), 0)


if __name__ == "__main__":
    unittest.main()
