"""Browser test of the web smoke program: every step the browser driver offers, tried on a real
page in headless Chromium. Prints the load time and frame rate it measured.

    python3 scripts/web/smoke_test.py [BUILD_FOLDER]   (default build-web-smoke)

Exits non-zero when a check fails. Screenshots of failures go to BUILD_FOLDER-shots.
"""

import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, BrowserError, serve  # noqa: E402

VIEW_WIDTH, VIEW_HEIGHT = 320, 200
SQUARE_TOP, SQUARE_SIZE = 80, 40
RED, GREEN = (200, 40, 40), (40, 180, 60)
STATE = "Module.smoke"


class Checks:
    def __init__(self, shots):
        self.passed = 0
        self.failed = []
        self.shots = shots

    def check(self, condition, what, browser=None):
        if condition:
            self.passed += 1
            print("ok    " + what)
            return True
        self.failed.append(what)
        print("FAIL  " + what)
        if browser:
            os.makedirs(self.shots, exist_ok=True)
            name = "".join(c if c.isalnum() else "-" for c in what)[:60] + ".png"
            try:
                browser.screenshot(os.path.join(self.shots, name))
            except BrowserError:
                pass
        return False

    def wait(self, browser, condition, what, timeout=5):
        """Checks that a JavaScript condition becomes true within timeout seconds."""
        try:
            browser.wait_for(condition, timeout)
        except BrowserError as error:
            return self.check(False, "%s (%s)" % (what, error), browser)
        return self.check(True, what)


def near(colour, want, tolerance=12):
    return all(abs(c - w) <= tolerance for c, w in zip(colour, want))


def view_to_page(browser):
    """Returns a function that maps a point of the 320 x 200 view to screenshot pixels."""
    width, height, ratio = browser.evaluate("[innerWidth, innerHeight, devicePixelRatio]")
    scale = min(width / VIEW_WIDTH, height / VIEW_HEIGHT)
    left = (width - VIEW_WIDTH * scale) / 2
    top = (height - VIEW_HEIGHT * scale) / 2
    return lambda x, y: (int((left + x * scale) * ratio), int((top + y * scale) * ratio))


def region_colour(image, to_page, x, y, width, height):
    """The mean colour inside a view rectangle, keeping two view pixels from its edges."""
    x0, y0 = to_page(x + 2, y + 2)
    x1, y1 = to_page(x + width - 2, y + height - 2)
    return image.average(x0, y0, x1 - x0, y1 - y0)


def element_centre(browser, selector):
    return browser.evaluate(
        "(function(){ var r = document.querySelector(%r).getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % selector)


def test_loading(checks, server):
    """The loading bar fills while the package downloads slowly, then goes away."""
    with Browser() as browser:
        browser.throttle(bytes_per_second=1 << 20)
        browser.call("Page.navigate", {"url": server.url})
        partial = browser.loading_bar_steps()
        checks.check(partial, "loading bar shows partial progress (%d steps between 0 and 100%%)"
                     % len(partial), browser)
        checks.check(browser.evaluate("document.getElementById('loading').hidden"),
                     "loading bar hidden once the program runs", browser)
        checks.check(not browser.errors, "no console errors while loading: %s" % browser.errors)


def test_url_hints(checks, server):
    """SDL takes hints from the page's URL parameters that start with SDL_."""
    with Browser() as browser:
        browser.load(server.url + "?SDL_RENDER_DRIVER=software", STATE + " && %s.frames > 2" % STATE)
        renderer = browser.evaluate(STATE + ".renderer")
        checks.check(renderer == "software", "a URL parameter picks SDL's renderer (%s)" % renderer)
        checks.check(not browser.errors, "no console errors with the software renderer: %s"
                     % browser.errors)
        # The collector itself: an error logged and an exception thrown by the page are caught.
        browser.evaluate("console.error('probe one'); setTimeout(function () {"
                         " throw new Error('probe two'); }, 0)")
        time.sleep(0.5)
        caught = " | ".join(error.splitlines()[0] for error in browser.errors)
        checks.check("probe one" in caught and "probe two" in caught,
                     "console errors and exceptions are collected (%s)" % caught)


def test_program(checks, server, profile, measures):
    with Browser(profile=profile) as browser:
        started = time.monotonic()
        browser.load(server.url, STATE + " && %s.frames > 2" % STATE)
        measures["first frame, from navigation (ms)"] = browser.evaluate(STATE + ".firstFrame")
        measures["first frame, driver's clock (ms)"] = (time.monotonic() - started) * 1000
        state = browser.evaluate(STATE)
        checks.check(state["dataText"] == "hello from the package",
                     "reads the preloaded file (%r)" % state["dataText"])
        checks.check(state["visits"] == 1, "first visit counted (%s)" % state["visits"])
        checks.check(state["audioOpen"], "audio stream opened")
        checks.check(state["renderer"] == "opengles2", "draws with WebGL (%s)" % state["renderer"])

        # Sound waits for a gesture.
        checks.check(browser.evaluate("Module.SDL3.audioContext.state") == "suspended",
                     "audio context suspended before any gesture")
        checks.wait(browser, "!document.getElementById('sound').hidden",
                    "sound notice shown before any gesture")

        to_page = view_to_page(browser)
        shot = browser.screenshot()
        background = region_colour(shot, to_page, 240, 150, 40, 30)
        square = region_colour(shot, to_page, 20, SQUARE_TOP, SQUARE_SIZE, SQUARE_SIZE)
        checks.check(near(background, RED), "background drawn red %s" % (background,), browser)
        checks.check(near(square, (255, 255, 255)), "square drawn white %s" % (square,), browser)

        # Space changes the colour and, being the first gesture, starts the audio.
        browser.press("Space")
        browser.wait_for(STATE + ".colour == 1", timeout=5)
        shot = browser.screenshot()
        background = region_colour(shot, to_page, 240, 150, 40, 30)
        checks.check(near(background, GREEN), "Space turns the background green %s" % (background,),
                     browser)
        checks.wait(browser, "Module.SDL3.audioContext.state == 'running'",
                    "audio context runs after the first key")
        checks.wait(browser, "document.getElementById('sound').hidden",
                    "sound notice gone after the first key")
        samples = browser.evaluate(STATE + ".samples")
        time.sleep(0.5)
        made = browser.evaluate(STATE + ".samples") - samples
        rate = browser.evaluate(STATE + ".sampleRate")
        checks.check(made > rate * 0.25, "the audio callback makes the tone (%d samples in 0.5 s)"
                     % made)

        # A held key moves the square for as long as it is held.
        x_before = browser.evaluate(STATE + ".squareX")
        browser.press("ArrowRight", hold_ms=600)
        time.sleep(0.2)
        x_after = browser.evaluate(STATE + ".squareX")
        time.sleep(0.2)
        checks.check(x_after == browser.evaluate(STATE + ".squareX"),
                     "the square stops when the key is let go")
        checks.check(x_after - x_before >= 40, "held Right moves the square (%d to %d)"
                     % (x_before, x_after))
        shot = browser.screenshot()
        old_place = region_colour(shot, to_page, x_before, SQUARE_TOP, SQUARE_SIZE, SQUARE_SIZE)
        new_place = region_colour(shot, to_page, x_after, SQUARE_TOP, SQUARE_SIZE, SQUARE_SIZE)
        checks.check(near(old_place, GREEN) and near(new_place, (255, 255, 255)),
                     "the square's pixels moved (%s, %s)" % (old_place, new_place), browser)

        # The frame rate, and a loop that keeps running.
        frames, now = browser.evaluate("[%s.frames, performance.now()]" % STATE)
        time.sleep(3)
        frames2, now2 = browser.evaluate("[%s.frames, performance.now()]" % STATE)
        fps = (frames2 - frames) * 1000 / (now2 - now)
        measures["frames per second"] = fps
        checks.check(fps > 10, "the main loop runs (%.1f frames per second)" % fps)

        # The visit count lives in the persistent folder: a reload sees it.
        browser.wait_for("Module.persistSaves >= 1", timeout=10)
        browser.reload(STATE + " && %s.frames > 2" % STATE)
        checks.check(browser.evaluate(STATE + ".visits") == 2, "a reload keeps the persistent folder")

        # Picked files are stored; the page starts again with them.
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for name, data in (("VEQ.COM", b"first file\n"), ("TWO.BIN", bytes(range(256)) * 64)):
                paths.append(os.path.join(folder, name))
                with open(paths[-1], "wb") as f:
                    f.write(data)
            browser.set_files("#files", paths)
            browser.wait_for(STATE + " && %s.visits == 3 && %s.frames > 2" % (STATE, STATE),
                             timeout=20)
        checks.check(browser.evaluate(STATE + ".pickedFiles") == 2,
                     "picked files are kept and seen after the page starts again")
        stored = browser.evaluate("Array.from(Module.FS.readFile('/persist/picked/TWO.BIN'))")
        checks.check(stored == list(range(256)) * 64, "a picked file is stored byte for byte")
        checks.check(not browser.evaluate("document.getElementById('forget').hidden"),
                     "the forget button shows while files are kept")

        # A click: the fullscreen button.
        browser.click(*element_centre(browser, "#fullscreen"))
        checks.wait(browser, "document.fullscreenElement !== null",
                    "the fullscreen button enters fullscreen")
        browser.click(*element_centre(browser, "#fullscreen"))
        checks.wait(browser, "document.fullscreenElement === null",
                    "a second click leaves fullscreen")
        checks.check(browser.evaluate("document.activeElement.id") == "canvas",
                     "the canvas keeps the keyboard after a button")
        checks.check(not browser.errors, "no console errors or exceptions: %s" % browser.errors)


def test_next_visit(checks, server, profile):
    """A new browser on the same profile finds the stored files and count, and can forget them."""
    with Browser(profile=profile) as browser:
        browser.load(server.url, STATE + " && %s.frames > 2" % STATE)
        state = browser.evaluate(STATE)
        checks.check(state["visits"] == 4 and state["pickedFiles"] == 2,
                     "the next visit finds the stored count and files (%s, %s)"
                     % (state["visits"], state["pickedFiles"]))
        browser.click(*element_centre(browser, "#forget"))
        browser.wait_for(STATE + " && %s.visits == 5 && %s.frames > 2" % (STATE, STATE), timeout=20)
        checks.check(browser.evaluate(STATE + ".pickedFiles") == 0, "forget removes the files")
        checks.check(not browser.errors, "no console errors on the next visit: %s" % browser.errors)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root,
                                                                               "build-web-smoke"))
    checks = Checks(build.rstrip("/") + "-shots")
    measures = {}
    started = time.monotonic()
    profile = tempfile.mkdtemp(prefix="lumbrel-web-profile-")
    try:
        with serve(build) as server:
            for step in (lambda: test_loading(checks, server),
                         lambda: test_url_hints(checks, server),
                         lambda: test_program(checks, server, profile, measures),
                         lambda: test_next_visit(checks, server, profile)):
                try:
                    step()
                except BrowserError as error:
                    checks.check(False, "browser step failed: %s" % error)
    finally:
        shutil.rmtree(profile, ignore_errors=True)

    sizes = {name: os.path.getsize(os.path.join(build, name)) for name in sorted(os.listdir(build))}
    print()
    for name, size in sizes.items():
        print("size  %-12s %9d bytes" % (name, size))
    for name, value in measures.items():
        print("measure  %s: %.1f" % (name, value))
    print("measure  whole browser test (s): %.1f" % (time.monotonic() - started))
    print("%d passed, %d failed" % (checks.passed, len(checks.failed)))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
