"""Browser test of the web build: the demo game in headless Chromium, driven over DevTools.

    python3 scripts/web/web_test.py SITE_FOLDER LUMBREL_KIT

SITE_FOLDER is what scripts/web/build-web.sh wrote (build-web/site); LUMBREL_KIT is the data kit
of a Linux build, which writes the second game the test picks. Prints every check, the load time,
the frame rate and the sizes, then "N passed, N failed"; exits non-zero when a check fails.
Screenshots of failures go to SITE_FOLDER-shots.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, BrowserError, serve  # noqa: E402
from smoke_test import Checks  # noqa: E402

STATE = "Module.lumbrel"
# The session's screens (game/session.h).
TITLE, MAIN_MENU, PASSWORD, INTRO, PLAYING, PAUSE, OPTIONS = 0, 1, 2, 3, 4, 5, 8
STARTED = STATE + " && %s.frames > 3" % STATE

# A gamepad of the standard mapping that the page sees through navigator.getGamepads once the
# test plugs it in (window.testPad.plug(), which also fires "gamepadconnected"); its buttons and
# sticks are set through window.testPad.
PAD_SCRIPT = """
(function () {
  var buttons = [];
  for (var i = 0; i < 17; i++) buttons.push({pressed: false, touched: false, value: 0});
  var pad = {id: "Test pad (standard)", index: 0, connected: true, mapping: "standard",
             timestamp: 0, axes: [0, 0, 0, 0], buttons: buttons};
  var pads = [];
  window.testPad = {
    plug: function () {
      pads = [pad];
      var event = new Event("gamepadconnected");
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    press: function (button, down) {
      buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
    },
    stick: function (axis, value) { pad.axes[axis] = value; },
  };
  navigator.getGamepads = function () { return pads; };
})();
"""

# The pad's buttons in the standard mapping.
PAD_DPAD_RIGHT = 15


def log_since(browser, since):
    return [text for _, text in browser.console[since:]]


def logged(browser, since, start):
    return any(line.startswith(start) for line in log_since(browser, since))


def wait_logged(browser, since, start, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if logged(browser, since, start):
            return True
        time.sleep(0.05)
    return False


def main_thread_seconds(browser):
    """The time the page's main thread has spent in tasks so far (Performance.enable first)."""
    metrics = browser.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def screen(browser):
    return browser.evaluate(STATE + " ? %s.screen : -1" % STATE)


def view_to_page(browser):
    """A function that maps a point of the game's view to screenshot pixels."""
    left, top, css_width, css_height, width, height, ratio, rect, view_w, view_h = browser.evaluate(
        "(function(){ var c = document.getElementById('canvas'); var r = c.getBoundingClientRect();"
        " var s = Module.lumbrel; return [r.left, r.top, r.width, r.height, c.width, c.height,"
        " devicePixelRatio, s.viewRect, s.viewWidth, s.viewHeight]; })()")

    def to_page(x, y):
        wx = rect[0] + x * rect[2] / view_w
        wy = rect[1] + y * rect[3] / view_h
        return (int((left + wx * css_width / width) * ratio), int((top + wy * css_height / height) * ratio))
    return to_page


def region(image, to_page, x, y, width, height):
    x0, y0 = to_page(x, y)
    x1, y1 = to_page(x + width, y + height)
    return image.average(x0, y0, max(1, x1 - x0), max(1, y1 - y0))


def difference(a, b):
    return sum(abs(p - q) for p, q in zip(a, b))


def view_on_page(browser):
    """The view's rectangle on the page, in CSS pixels: [left, top, width, height]."""
    return browser.evaluate(
        "(function(){ var c = document.getElementById('canvas'); var r = c.getBoundingClientRect();"
        " var v = Module.lumbrel.viewRect; var sx = r.width / c.width, sy = r.height / c.height;"
        " return [r.left + v[0] * sx, r.top + v[1] * sy, v[2] * sx, v[3] * sy]; })()")


def box_of(browser, element_id):
    """An element's box on the page ([left, top, width, height]), or None while it is not shown."""
    return browser.evaluate(
        "(function(){ var e = document.getElementById('%s'); var r = e.getBoundingClientRect();"
        " return r.width && r.height && getComputedStyle(e).display != 'none' ?"
        " [r.left, r.top, r.width, r.height] : null; })()" % element_id)


def intersects(a, b):
    return bool(a and b) and a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def hero_box(state):
    """The view rectangle around the hero: its feet at the bottom middle."""
    return (state["heroX"] - 12, state["heroY"] - 30, 24, 28)


def to_main_menu(browser, key="Space"):
    """Keys on the title (its first screen, then its picture) until the main menu shows."""
    for _ in range(4):
        if screen(browser) != TITLE:
            break
        browser.press(key)
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline and screen(browser) == TITLE:
            time.sleep(0.05)
        time.sleep(0.3)
    return screen(browser) == MAIN_MENU


def start_level_one(browser):
    """From the title: keys for the main menu, START GAME, the introduction let go."""
    browser.wait_for(STATE + ".screen == %d" % TITLE, timeout=10)
    to_main_menu(browser)
    browser.wait_for(STATE + ".screen == %d" % MAIN_MENU, timeout=10)
    time.sleep(0.3)
    browser.press("Enter")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and screen(browser) != PLAYING:
        if screen(browser) == INTRO:
            browser.press("Space")
        time.sleep(0.3)
    browser.wait_for(STATE + ".screen == %d && %s.level == 1" % (PLAYING, STATE), timeout=5)
    time.sleep(1.0)  # the fade in and the hero landing


def write_second_game(kit, folder):
    """The demo game with the first level's tiles inverted, written by the kit, and a zip of it."""
    game = os.path.join(folder, "second")
    subprocess.run([kit, "demo", game], check=True, stdout=subprocess.DEVNULL)
    raw = os.path.join(folder, "level3.raw")
    level = os.path.join(game, "LEVEL3.SQZ")  # the first level played
    subprocess.run([kit, "sqz", "decode", level, raw], check=True, stdout=subprocess.DEVNULL)
    with open(raw, "rb") as f:
        data = bytearray(f.read())
    map_size = len(data) - 35828  # the map, then 256 tiles of 128 bytes, then the tail
    for at in range(map_size, map_size + 256 * 128):
        data[at] ^= 0xFF
    with open(raw, "wb") as f:
        f.write(data)
    subprocess.run([kit, "sqz", "encode", raw, level], check=True, stdout=subprocess.DEVNULL)
    archive = os.path.join(folder, "second.zip")
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(game)):
            z.write(os.path.join(game, name), "VOKLE/" + name)
    return game, archive


def test_loading(checks, server, measures):
    """On a slow line the loading bar fills with the program and the package, then goes."""
    with Browser() as browser:
        browser.throttle(bytes_per_second=512 << 10)
        started = time.monotonic()
        browser.call("Page.navigate", {"url": server.url})
        partial = browser.loading_bar_steps()
        checks.check(len(partial) >= 3, "the loading bar shows progress (%d steps between 0 and 100%%)"
                     % len(partial), browser)
        try:
            browser.wait_for(STARTED, timeout=30)
            measures["first frame at 512 KB/s (ms)"] = (time.monotonic() - started) * 1000
            checks.check(True, "the game starts after a slow load")
        except BrowserError as error:
            checks.check(False, "the game starts after a slow load (%s)" % error, browser)
        # The canvas fills the window beside the legend, whatever its size; the view keeps within
        # it, centred, and the legend never covers it.
        browser.throttle(None)
        for width, height in ((1280, 720), (1920, 1080), (800, 600), (600, 800)):
            browser.call("Emulation.setDeviceMetricsOverride",
                         {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
            try:
                browser.wait_for("document.getElementById('canvas').height == %d && %s.viewRect[2] <= %d"
                                 % (height, STATE, width), timeout=5)
                time.sleep(0.3)
            except BrowserError:
                pass
            canvas, rect, legend = browser.evaluate(
                "(function(){ var c = document.getElementById('canvas'); var r = c.getBoundingClientRect();"
                " var l = document.getElementById('legend').getBoundingClientRect();"
                " return [[r.width, r.height, c.width, c.height], %s.viewRect,"
                " [l.left, l.top, l.width, l.height]]; })()" % STATE)
            beside = width - legend[2]
            centred = (abs(rect[0] * 2 + rect[2] - canvas[2]) <= 2 and abs(rect[1] * 2 + rect[3] - height) <= 2)
            checks.check(canvas[1] == height and canvas[3] == height and abs(canvas[0] - beside) <= 1 and
                         abs(canvas[2] - beside) <= 1 and centred and rect[2] > 0,
                         "at %dx%d the canvas fills the window beside the legend (%s) with the view centred "
                         "in it (%s)" % (width, height, canvas, rect), browser)
            view = view_on_page(browser)
            checks.check(legend[3] > 0 and not intersects(legend, view),
                         "at %dx%d the legend %s is shown and clear of the view %s" % (width, height, legend, view),
                         browser)
        checks.check(not browser.errors, "no console errors while loading: %s" % browser.errors)


def test_demo(checks, server, profile, measures, pictures):
    with Browser(profile=profile) as browser:
        browser.add_startup_script(PAD_SCRIPT)
        browser.load(server.url, STARTED)
        measures["first frame, from navigation (ms)"] = browser.evaluate(STATE + ".firstFrame")
        checks.check(screen(browser) == TITLE, "the title shows first", browser)
        checks.check(logged(browser, 0, "assets: game files in /game"), "the demo game plays from the package")
        checks.check(browser.evaluate("document.getElementById('loading').hidden"),
                     "the loading bar is gone once the program runs", browser)
        checks.check(browser.evaluate("document.getElementById('game-name').textContent") == "Demo game",
                     "the page names the demo game")
        # The first screen fades in.
        to_page = view_to_page(browser)
        deadline = time.monotonic() + 4
        while True:
            title = region(browser.screenshot(), to_page, 0, 0, 320, 200)
            if sum(title) > 60 or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        checks.check(sum(title) > 60, "the title is drawn %s" % (title,), browser)
        checks.check(logged(browser, 0, "audio: driver 'emscripten'") and
                     logged(browser, 0, "audio: no music thread"),
                     "the sound opens without threads")
        checks.check(wait_logged(browser, 0, "audio: 14 sound effects cached"),
                     "the sound effects are rendered once the frames run")
        checks.check(browser.evaluate(STATE + ".sound"), "the sound output is open")
        checks.check(browser.evaluate("Module.SDL3.audioContext.state") == "suspended",
                     "the audio context waits for a gesture")
        checks.wait(browser, "!document.getElementById('sound').hidden",
                    "'Click or press a key for sound' shows before any gesture")

        # Keys: the main menu, and the sound.
        checks.check(to_main_menu(browser), "key presses reach the main menu", browser)
        checks.wait(browser, "Module.SDL3.audioContext.state == 'running'",
                    "the audio context runs after the first key")
        checks.wait(browser, "document.getElementById('sound').hidden", "the sound notice goes")

        # START GAME: level 1.
        time.sleep(0.3)
        browser.press("Enter")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and screen(browser) != PLAYING:
            if screen(browser) == INTRO:
                browser.press("Space")
            time.sleep(0.3)
        checks.check(browser.evaluate(STATE + ".screen == %d && %s.level == 1" % (PLAYING, STATE)),
                     "START GAME starts level 1", browser)
        time.sleep(1.0)
        to_page = view_to_page(browser)
        before = browser.evaluate(STATE)
        shot = browser.screenshot()
        pictures["demo level 1"] = region(shot, to_page, 0, 0, before["viewWidth"], before["viewHeight"])

        # The frame rate while playing, and the page's main thread's busy time per frame (its
        # tasks' time by DevTools, over the frames the program drew).
        browser.call("Performance.enable", {"timeDomain": "timeTicks"})
        busy = main_thread_seconds(browser)
        frames, now = browser.evaluate("[%s.frames, performance.now()]" % STATE)
        time.sleep(3)
        frames2, now2 = browser.evaluate("[%s.frames, performance.now()]" % STATE)
        busy2 = main_thread_seconds(browser)
        fps = (frames2 - frames) * 1000 / (now2 - now)
        measures["frames per second while playing"] = fps
        measures["main thread busy per frame while playing (ms)"] = (busy2 - busy) * 1000 / max(1, frames2 - frames)
        checks.check(fps > 20, "the game runs (%.1f frames per second)" % fps)

        # Held Right walks Vokle: the pixels where he stood change.
        before = browser.evaluate(STATE)
        shot = browser.screenshot()
        box = hero_box(before)
        where_before = region(shot, to_page, *box)
        browser.press("ArrowRight", hold_ms=900)
        time.sleep(0.3)
        after = browser.evaluate(STATE)
        shot = browser.screenshot()
        where_after = region(shot, to_page, *box)
        checks.check(after["heroWorldX"] > before["heroWorldX"] + 8,
                     "held Right moves Vokle (x %d to %d)" % (before["heroWorldX"], after["heroWorldX"]),
                     browser)
        checks.check(difference(where_before, where_after) > 15,
                     "the pixels where Vokle stood change %s -> %s" % (where_before, where_after), browser)

        # A gamepad plugged in while playing: its D-pad and its stick walk him too.
        browser.evaluate("testPad.plug()")
        time.sleep(0.5)
        before = browser.evaluate(STATE)
        browser.evaluate("testPad.press(%d, true)" % PAD_DPAD_RIGHT)
        time.sleep(0.9)
        browser.evaluate("testPad.press(%d, false)" % PAD_DPAD_RIGHT)
        time.sleep(0.3)
        after = browser.evaluate(STATE)
        checks.check(after["heroWorldX"] > before["heroWorldX"] + 8,
                     "a gamepad plugged in while playing: its D-pad moves Vokle (x %d to %d)"
                     % (before["heroWorldX"], after["heroWorldX"]), browser)
        before = after
        browser.evaluate("testPad.stick(0, -1)")
        time.sleep(0.9)
        browser.evaluate("testPad.stick(0, 0)")
        time.sleep(0.3)
        after = browser.evaluate(STATE)
        checks.check(after["heroWorldX"] < before["heroWorldX"] - 8,
                     "the gamepad's stick moves Vokle back (x %d to %d)"
                     % (before["heroWorldX"], after["heroWorldX"]), browser)
        checks.check(not browser.errors, "no console errors while playing: %s" % browser.errors)


def test_picked_files(checks, server, profile, second_game, second_zip, pictures):
    with Browser(profile=profile) as browser:
        browser.load(server.url, STARTED)
        # The legend of the controls: hidden by its button, and still hidden on the next visit;
        # the canvas then takes the whole window.
        checks.check(browser.evaluate("!document.getElementById('legend').hidden"), "the controls are shown")
        browser.evaluate("document.getElementById('legend-hide').click()")
        checks.check(browser.evaluate("document.getElementById('legend').hidden && "
                                      "!document.getElementById('legend-toggle').hidden && "
                                      "document.activeElement.id == 'canvas'"),
                     "Hide puts the controls away and gives the keyboard back to the game")
        checks.wait(browser, "document.getElementById('canvas').getBoundingClientRect().width == innerWidth",
                    "without the legend the canvas takes the whole window")
        # The fullscreen button, twice.
        for want, what in (("!== null", "the fullscreen button enters fullscreen"),
                           ("=== null", "a second click leaves fullscreen")):
            browser.click(*browser.evaluate(
                "(function(){ var r = document.getElementById('fullscreen').getBoundingClientRect();"
                " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
            checks.wait(browser, "document.fullscreenElement %s" % want, what)
        # A file set without VEQ.COM is refused and changes nothing.
        browser.set_files("#files", [os.path.join(second_game, "LEVEL1.SQZ")])
        checks.wait(browser, "document.getElementById('notice').textContent.indexOf('no VEQ.COM') >= 0",
                    "files without VEQ.COM are refused with a notice")
        checks.check(browser.evaluate("document.getElementById('forget').hidden"),
                     "nothing is kept after a refusal")

        # The zip of the second game: the page starts again with it.
        since = len(browser.console)
        browser.set_files("#files", [second_zip])
        checks.check(wait_logged(browser, since, "assets: game files in /persist/picked"),
                     "picking a zip of game files switches to that game", browser)
        browser.wait_for(STARTED, timeout=30)
        checks.check(browser.evaluate("document.getElementById('game-name').textContent") == "Your files",
                     "the page says it plays the player's files")
        checks.check(not browser.evaluate("document.getElementById('forget').hidden"),
                     "the forget button shows while files are kept")
        stored = sorted(browser.evaluate("Module.FS.readdir('/persist/picked')"))
        checks.check(stored == sorted([".", ".."] + os.listdir(second_game)),
                     "the zip's files are kept without their folder (%s)" % stored)
        start_level_one(browser)
        to_page = view_to_page(browser)
        state = browser.evaluate(STATE)
        picture = region(browser.screenshot(), to_page, 0, 0, state["viewWidth"], state["viewHeight"])
        demo = pictures.get("demo level 1", (0, 0, 0))
        checks.check(difference(picture, demo) > 20,
                     "level 1 is the changed one (%s against the demo's %s)" % (picture, demo), browser)

        # A reload keeps the picked game; the options screen writes engine.ini into the kept folder.
        since = len(browser.console)
        browser.reload(STARTED)
        checks.check(wait_logged(browser, since, "assets: game files in /persist/picked"),
                     "the picked game survives a reload")
        browser.wait_for(STATE + ".screen == %d" % TITLE, timeout=10)
        to_main_menu(browser)
        browser.wait_for(STATE + ".screen == %d" % MAIN_MENU, timeout=10)
        # Level 1 was started above: its start left a continue point, so CONTINUE comes first.
        for key in ("ArrowDown", "ArrowDown", "ArrowDown"):
            browser.press(key)
            time.sleep(0.2)
        browser.press("Enter")
        checks.wait(browser, STATE + ".screen == %d" % OPTIONS, "OPTIONS opens the options screen")
        time.sleep(0.3)
        saves = browser.evaluate("Module.persistSaves")
        browser.press("ArrowRight")  # the first entry: the difficulty
        checks.wait(browser, "Module.FS.analyzePath('/persist/engine.ini').exists && "
                    "new TextDecoder().decode(Module.FS.readFile('/persist/engine.ini')).indexOf('difficulty') >= 0",
                    "a change on the options screen is saved to engine.ini")
        checks.wait(browser, "Module.persistSaves > %d" % saves,
                    "engine.ini is copied to the browser's storage")
        checks.check(not browser.errors, "no console errors with the picked files: %s" % browser.errors)


def test_next_visit(checks, server, profile, second_game):
    """A new browser on the same profile: the kept files and settings, then forgetting them."""
    with Browser(profile=profile) as browser:
        browser.load(server.url, STARTED)
        checks.check(logged(browser, 0, "assets: game files in /persist/picked"),
                     "the next visit plays the kept files at once")
        checks.check(browser.evaluate("document.getElementById('legend').hidden"),
                     "the next visit keeps the controls put away")
        text = browser.evaluate("new TextDecoder().decode(Module.FS.readFile('/persist/engine.ini'))")
        checks.check("difficulty" in text, "the next visit reads the saved engine.ini")
        since = len(browser.console)
        browser.evaluate("document.getElementById('forget').click()")
        checks.check(wait_logged(browser, since, "assets: game files in /game"),
                     "forget files returns to the demo game")
        browser.wait_for(STARTED, timeout=30)
        checks.check(browser.evaluate("document.getElementById('forget').hidden"),
                     "the forget button goes with the files")

        # Loose files work as the zip did.
        since = len(browser.console)
        browser.set_files("#files", [os.path.join(second_game, name) for name in sorted(os.listdir(second_game))])
        checks.check(wait_logged(browser, since, "assets: game files in /persist/picked"),
                     "picking the game's files one by one switches to them")
        browser.wait_for(STARTED, timeout=30)

        # The demo game and the picked one (the same VEQ.COM, another first level) keep saves of
        # their own: the demo is offered none of the other's, and its level start writes its own.
        start_level_one(browser)
        saves = sorted(n for n in browser.evaluate("Module.FS.readdir('/persist/saves')") if n.endswith(".sav"))
        checks.check(len(saves) == 2, "the demo game and the picked one keep separate saves (%s)" % saves)
        browser.reload(STARTED)
        browser.wait_for(STATE + ".screen == %d" % TITLE, timeout=10)

        # QUIT ends the program; the page says so.
        to_main_menu(browser)
        browser.press("Escape")  # in the main menu: to QUIT
        time.sleep(0.3)
        browser.press("Enter")
        checks.wait(browser, STATE + ".stopped && document.getElementById('notice').textContent"
                    ".indexOf('Lumbrel has stopped') == 0", "QUIT stops the program and the page says so")
        checks.check(not browser.errors, "no console errors on the next visit: %s" % browser.errors)


TOUCH_CONTROLS = ("touch-pad", "touch-jump", "touch-action", "touch-pause", "touch-back", "touch-fullscreen")


def phone(browser, width, height):
    """A phone of device scale 3 held that way (landscape when wider), with a touch screen."""
    browser.call("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True,
        "screenOrientation": {"type": "landscapePrimary", "angle": 90} if width > height else
                             {"type": "portraitPrimary", "angle": 0}})
    browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def middle(box):
    return box[0] + box[2] / 2, box[1] + box[3] / 2


def view_point(browser, x, y):
    """A point of the game's view on the page, in CSS pixels."""
    view, state = view_on_page(browser), browser.evaluate(STATE)
    return view[0] + x * view[2] / state["viewWidth"], view[1] + y * view[3] / state["viewHeight"]


def tap_entry(browser, top_y, index):
    """Taps entry index of a menu list drawn from top_y (view pixels), 14 pixels a row."""
    state = browser.evaluate(STATE)
    browser.tap(*view_point(browser, state["viewWidth"] / 2, top_y + 14 * index + 6))


def main_menu_top(state):
    top = (state["viewHeight"] - 200) // 2
    return top + max(0, min(8, top)) + 146


def pause_menu_top(state):
    return (state["viewHeight"] - 200) // 2 + 96


def wait_screen(browser, want, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and screen(browser) != want:
        time.sleep(0.05)
    return screen(browser) == want


def tap_to_main_menu(browser):
    """Taps on the title until the main menu shows; whether it did."""
    for _ in range(6):
        if screen(browser) != TITLE:
            break
        browser.tap(*middle(view_on_page(browser)))
        time.sleep(1.2)
    return wait_screen(browser, MAIN_MENU)


def tap_start_game(browser):
    """A tap on START GAME, then taps through the introduction until play (30 s at most)."""
    tap_entry(browser, main_menu_top(browser.evaluate(STATE)), 0)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and screen(browser) != PLAYING:
        if screen(browser) == INTRO:
            browser.tap(*middle(view_on_page(browser)))
        time.sleep(0.4)


LEVEL_ONE_START_X = 72


def hero_still(browser, timeout=3):
    """The page's state once the hero stands still (on the ground, the same x over three ticks), so
    that a knock back from a hit is over; the state as it is after timeout."""
    deadline = time.monotonic() + timeout
    seen = []
    while True:
        state = browser.evaluate(STATE)
        if not seen or seen[-1][0] != state["ticks"]:
            seen.append((state["ticks"], state["heroWorldX"], state["onFloor"]))
        last = seen[-3:]
        if len(last) == 3 and all(f and x == last[0][1] for _, x, f in last) or time.monotonic() > deadline:
            return state
        time.sleep(0.01)


def same_game(before, after):
    """Whether the game played on from before: level 1 still, later ticks, the hero near where he
    was (a restart would put him back at the level's start, far behind) or, when the snapper he
    walked up to has hit him meanwhile, knocked back but not to the start."""
    near = abs(after["heroWorldX"] - before["heroWorldX"]) < 32
    knocked = after["energy"] < before["energy"] and after["heroWorldX"] > LEVEL_ONE_START_X + 32
    return (after["screen"] == PLAYING and after["level"] == 1 and after["ticks"] > before["ticks"] and
            (near or knocked))


def hold_and_jump(browser):
    """Holds the pad's right, taps jump with a second finger meanwhile, lets go: the hero's
    positions before, at the highest point of the jump and after."""
    pad, jump = box_of(browser, "touch-pad"), box_of(browser, "touch-jump")
    px, py = middle(pad)
    right = (px + pad[2] * 0.35, py, 1)
    before = browser.evaluate(STATE)
    browser.touch("start", [right])
    time.sleep(0.7)
    walking = browser.evaluate(STATE)
    browser.touch("start", [right, middle(jump) + (2,)])
    highest = walking["heroY"]
    for _ in range(25):
        highest = min(highest, browser.evaluate(STATE + ".heroY"))
        time.sleep(0.03)
    browser.touch("end", [right])
    time.sleep(0.5)
    browser.touch("end", [])
    time.sleep(0.3)
    return before, walking, highest, browser.evaluate(STATE)


def test_phone(checks, server):
    """A phone in landscape, then in portrait, played by touch alone."""
    with Browser() as browser:
        phone(browser, 844, 390)
        browser.load(server.url, STARTED)
        checks.check(browser.evaluate("document.body.classList.contains('touch')"),
                     "a touch screen shows the touch controls", browser)
        boxes = {name: box_of(browser, name) for name in TOUCH_CONTROLS}
        checks.check(all(b and b[2] >= 48 and b[3] >= 48 for b in boxes.values()),
                     "every touch control is at least 48 CSS pixels (%s)" % boxes, browser)
        colours = browser.evaluate("Array.prototype.map.call(document.querySelectorAll('.touch-button'),"
                                   " function (e) { return getComputedStyle(e).backgroundColor; })")
        checks.check(all(c.startswith("rgba(") and 0 < float(c.rstrip(")").split(",")[-1]) < 0.5 for c in colours),
                     "the touch controls are semi-transparent")
        checks.check(browser.evaluate("document.getElementById('legend').hidden"),
                     "the keyboard's legend goes while the touch controls show")

        # Taps on the title, then on START GAME, then on the introduction.
        checks.check(tap_to_main_menu(browser), "taps on the title reach the main menu", browser)
        checks.wait(browser, "Module.SDL3.audioContext.state == 'running'", "the sound starts on the first touch")
        time.sleep(0.5)

        # OPTIONS by touch: the pad's right changes the first row, Back goes back; PASSWORD too.
        tap_entry(browser, main_menu_top(browser.evaluate(STATE)), 2)
        checks.check(wait_screen(browser, OPTIONS), "a tap on OPTIONS opens the options screen", browser)
        time.sleep(0.4)
        pad = box_of(browser, "touch-pad")
        browser.tap(pad[0] + pad[2] * 0.85, pad[1] + pad[3] / 2, hold_ms=100)
        checks.wait(browser, "Module.FS.analyzePath('/persist/engine.ini').exists && new TextDecoder().decode("
                    "Module.FS.readFile('/persist/engine.ini')).indexOf('difficulty') >= 0",
                    "the pad's right changes an option, saved to engine.ini")
        browser.tap(*middle(box_of(browser, "touch-back")))
        checks.check(wait_screen(browser, MAIN_MENU), "the back button leaves the options screen", browser)
        time.sleep(0.4)
        tap_entry(browser, main_menu_top(browser.evaluate(STATE)), 1)
        checks.check(wait_screen(browser, PASSWORD), "a tap on PASSWORD opens the password screen", browser)
        time.sleep(0.4)
        browser.tap(*middle(box_of(browser, "touch-back")))
        checks.check(wait_screen(browser, MAIN_MENU), "the back button leaves the password screen", browser)
        time.sleep(0.4)
        tap_start_game(browser)
        checks.check(browser.evaluate(STATE + ".screen == %d && %s.level == 1" % (PLAYING, STATE)),
                     "a tap on START GAME starts level 1", browser)
        time.sleep(1.0)

        # A phone's wide screen keeps the controls in columns beside the view: none covers it,
        # wherever the hero walks.
        view = view_on_page(browser)
        covering = [name for name in TOUCH_CONTROLS if intersects(box_of(browser, name), view)]
        checks.check(not covering and view[2] > 390, "in landscape no touch control covers the view %s (%s)"
                     % (view, covering), browser)

        before, walking, highest, after = hold_and_jump(browser)
        checks.check(walking["heroWorldX"] > before["heroWorldX"] + 8,
                     "holding the pad's right moves Vokle (x %d to %d)" % (before["heroWorldX"], walking["heroWorldX"]),
                     browser)
        checks.check(highest < walking["heroY"] - 8,
                     "a second finger's tap on jump jumps while the first holds right (y %d up to %d)"
                     % (walking["heroY"], highest), browser)
        checks.check(after["heroWorldX"] > walking["heroWorldX"] + 8,
                     "the first finger walks on through the jump (x %d to %d)"
                     % (walking["heroWorldX"], after["heroWorldX"]), browser)
        browser.screenshot(os.path.join(checks.shots, "phone-landscape.png"))

        # Pause, a tap on CONTINUE; pause again, the back button.
        browser.tap(*middle(box_of(browser, "touch-pause")))
        checks.check(wait_screen(browser, PAUSE), "the pause button opens the pause menu", browser)
        time.sleep(0.4)
        tap_entry(browser, pause_menu_top(browser.evaluate(STATE)), 0)
        checks.check(wait_screen(browser, PLAYING), "a tap on CONTINUE plays on", browser)
        time.sleep(0.4)
        browser.tap(*middle(box_of(browser, "touch-pause")))
        wait_screen(browser, PAUSE)
        time.sleep(0.4)
        browser.tap(*middle(box_of(browser, "touch-back")))
        checks.check(wait_screen(browser, PLAYING), "the back button leaves the pause menu", browser)

        # A key puts the touch controls away; the next touch brings them back.
        browser.press("Shift")
        checks.wait(browser, "!document.body.classList.contains('touch') && "
                    "document.getElementById('touch-pad').getBoundingClientRect().width == 0",
                    "a key press hides the touch controls")
        browser.tap(*middle(view_on_page(browser)))
        checks.wait(browser, "document.body.classList.contains('touch') && "
                    "document.getElementById('touch-pad').getBoundingClientRect().width >= 48",
                    "a touch shows them again")

        # Portrait: the game on top, the controls below it; the game goes on.
        played = hero_still(browser)
        phone(browser, 390, 844)
        checks.wait(browser, "document.getElementById('canvas').getBoundingClientRect().height < innerHeight / 2 && "
                    "%s.viewRect[2] <= 390" % STATE, "portrait gives the game the top of the screen")
        time.sleep(0.5)
        view = view_on_page(browser)
        boxes = {name: box_of(browser, name) for name in TOUCH_CONTROLS}
        below = all(b and b[1] >= view[1] + view[3] for b in boxes.values())
        checks.check(below and not any(intersects(b, view) for b in boxes.values()),
                     "in portrait every control lies below the view %s (%s)" % (view, boxes), browser)
        state = hero_still(browser)
        checks.check(same_game(played, state), "turning to portrait keeps the game where it was (x %d, then %d;"
                     " energy %d, then %d)" % (played["heroWorldX"], state["heroWorldX"], played["energy"],
                                               state["energy"]), browser)
        before, walking, highest, after = hold_and_jump(browser)
        checks.check(walking["heroWorldX"] > before["heroWorldX"] + 8 and highest < walking["heroY"] - 8,
                     "in portrait the pad walks and jump jumps (x %d to %d, y %d up to %d)"
                     % (before["heroWorldX"], walking["heroWorldX"], walking["heroY"], highest), browser)
        browser.screenshot(os.path.join(checks.shots, "phone-portrait.png"))

        # Back to landscape: the whole screen again, the game still where it was.
        played = hero_still(browser)
        phone(browser, 844, 390)
        checks.wait(browser, "document.getElementById('canvas').getBoundingClientRect().height == innerHeight && "
                    "%s.viewRect[3] <= 390 && %s.viewRect[2] > 390" % (STATE, STATE),
                    "turning to landscape gives the game the whole screen again")
        time.sleep(0.3)
        state = hero_still(browser)
        checks.check(same_game(played, state), "and the game goes on where it was (x %d, then %d; energy %d, then %d)"
                     % (played["heroWorldX"], state["heroWorldX"], played["energy"], state["energy"]), browser)
        checks.check(not browser.errors, "no console errors on the phone: %s" % browser.errors)


# Green Hollow played by touch, as a player would: the page's published state read at every
# step (the hero's place, the enemies on screen, the ticks run), the pad, jump and action held or
# let go to reach the next place of the level's route. The places come from the level's map
# (tools/kit/demo_levels.cpp, 16 pixels a cell; the ground's top is y 240).
FEET_GROUND, FEET_STEP, FEET_PLANK = 240, 224, 208
SNAPPER_WAIT_X = 230       # short of the snapper's walk (x 304..384)
STEP_STOP_X = 604          # on the step, where the hopper leaps at Vokle and rests
BALL_X = 1352              # the ball, short of the hedgehog's walk (x 1416..1512)
SPIKES_JUMP_X = 1560       # the run-up to the first plank, which reaches over the ground (spikes x 1616..1903)
PLANKS = (1616, 1712, 1808, 1904)  # the middles of the four-cell planks over the spikes
PLANK_TAKE_OFF = 20        # a jump to the next plank starts this far right of a plank's middle
FINISH_X = 2144            # the finish: the cell after the flag


class LevelFailed(Exception):
    pass


class TouchPlayer:
    """Fingers on the page's touch controls: one on the pad (a direction or none), one on jump;
    each change is one touch event with every finger still down."""

    def __init__(self, browser, deadline):
        self.browser, self.deadline = browser, deadline
        pad = box_of(browser, "touch-pad")
        cx, cy = middle(pad)
        self.pad = {"right": (cx + pad[2] * 0.35, cy), "left": (cx - pad[2] * 0.35, cy),
                    "down": (cx, cy + pad[3] * 0.35), "up": (cx, cy - pad[3] * 0.35)}
        self.jump_button = middle(box_of(browser, "touch-jump"))
        self.down = {}  # finger id -> (x, y)
        self.state = None
        self.worst_energy = None

    def hold(self, pad=None, jump=False):
        want = {}
        if pad:
            want[1] = self.pad[pad]
        if jump:
            want[2] = self.jump_button
        for finger in [f for f in self.down if f not in want]:
            # (A touchEnd of the DevTools protocol lifts the fingers it names.)
            self.browser.touch("end", [self.down.pop(finger) + (finger,)])
        if 1 in want and 1 in self.down and self.down[1] != want[1]:
            self.down[1] = want[1]
            self.browser.touch("move", [p + (f,) for f, p in self.down.items()])
        for finger in [f for f in want if f not in self.down]:
            self.down[finger] = want[finger]
            self.browser.touch("start", [p + (f,) for f, p in self.down.items()])

    def look(self):
        """The page's state now; a death or the time running out ends the run."""
        s = self.browser.evaluate(STATE)
        if s["screen"] == PLAYING and s["playSubstate"] in (1, 2):  # dying, game over
            raise LevelFailed("Vokle died at x %d, y %d" % (s["heroWorldX"], s["heroWorldY"]))
        if time.monotonic() > self.deadline:
            raise LevelFailed("out of time at x %d, y %d" % (s["heroWorldX"], s["heroWorldY"]))
        if s["screen"] == PLAYING and s["playSubstate"] == 0:
            e = s["energy"]
            self.worst_energy = e if self.worst_energy is None else min(self.worst_energy, e)
        self.state = s
        return s

    def finished(self):
        s = self.state
        return s["screen"] == INTRO or (s["screen"] == PLAYING and s["playSubstate"] == 3)

    def until(self, condition, what, seconds=10):
        """Polls until condition(state) holds (the controls as they are); bounded."""
        end = time.monotonic() + seconds
        while True:
            s = self.look()
            if condition(s):
                return s
            if self.finished() or time.monotonic() > end:
                raise LevelFailed("%s: not within %d s (x %d, y %d)" % (what, seconds, s["heroWorldX"], s["heroWorldY"]))
            time.sleep(0.004)

    def jump(self, pad="right"):
        """Jump pressed (with the pad as given) until Vokle has left the ground and a few ticks
        more for the jump's full height, then let go of jump (the pad stays)."""
        start = self.look()
        self.hold(pad, jump=True)
        self.until(lambda s: s["heroWorldY"] < start["heroWorldY"] - 2, "a jump leaves the ground", 2)
        self.until(lambda s: s["ticks"] >= start["ticks"] + 6, "jump held", 2)
        self.hold(pad)

    def land(self, what, seconds=4):
        return self.until(lambda s: s["onFloor"] and s["heroWorldY"] in (FEET_GROUND, FEET_STEP, FEET_PLANK)
                          or self.finished(), what, seconds)

    def settle(self, what):
        """Stands until Vokle stops (his x the same over two ticks)."""
        last = [None, -1]

        def still(s):
            if s["ticks"] != last[1]:
                stopped = last[0] == s["heroWorldX"] and s["onFloor"]
                last[0], last[1] = s["heroWorldX"], s["ticks"]
                return stopped
            return False
        return self.until(still, what, 3)

    def enemy_near(self, s, low, high):
        """The enemy on screen with its feet near Vokle's height and x within [low, high]."""
        near = [e for e in s["enemies"] if low <= e[0] <= high and abs(e[1] - s["heroWorldY"]) <= 20]
        return near[0] if near else None

    def run_right(self, to_x, what, jump_when_stuck=True, seconds=12):
        """Holds right until Vokle's x reaches to_x; a footing that stops him (a step, a crate,
        a wall below a ledge) is jumped up."""
        self.hold("right")
        end = time.monotonic() + seconds
        last_x, last_tick, stuck = None, -1, 0
        while True:
            s = self.look()
            if s["heroWorldX"] >= to_x or self.finished():
                return s
            if time.monotonic() > end:
                raise LevelFailed("%s: not reached within %d s (x %d, y %d)" % (what, seconds, s["heroWorldX"], s["heroWorldY"]))
            if s["ticks"] != last_tick:
                stuck = stuck + 1 if s["onFloor"] and s["heroWorldX"] == last_x else 0
                last_x, last_tick = s["heroWorldX"], s["ticks"]
                if stuck >= 3:
                    if not jump_when_stuck:
                        return s
                    self.jump()
                    stuck = 0
            time.sleep(0.004)

    def pass_patroller(self, low, high, come_from, come_to, what):
        """Waits where Vokle stands for the enemy walking low..high to come towards him within
        come_from..come_to, then runs at it and jumps over it."""
        seen = []

        def coming(s):
            e = self.enemy_near(s, low - 40, high + 40)
            if e is None:
                seen.clear()
                return False
            seen.append(e[0])
            return len(seen) >= 3 and seen[-1] < seen[-3] and come_from <= e[0] <= come_to
        if self.enemy_near(self.look(), low - 40, high + 40) is None:
            return  # gone already
        self.until(coming, "%s comes towards Vokle" % what, 12)
        self.hold("right")

        def close(s):
            e = self.enemy_near(s, s["heroWorldX"], high + 40)
            return e is None or e[0] - s["heroWorldX"] <= 58
        self.until(close, "up to %s" % what, 4)
        self.jump()
        self.land("over %s" % what)

    def play(self):
        self.look()
        # The meadow: up to the snapper, then over it as it walks towards Vokle.
        self.run_right(SNAPPER_WAIT_X, "up to the snapper")
        self.hold()
        self.settle("stop before the snapper")
        self.pass_patroller(304, 384, 325, 350, "the snapper")
        # Up the step; stop where the hopper leaps at Vokle; over it while it rests.
        self.run_right(STEP_STOP_X, "onto the step")
        self.hold()
        self.settle("stop on the step")
        rest = {"since": None, "leapt": False}

        def resting(s):
            e = next((e for e in s["enemies"] if s["heroWorldX"] < e[0] < s["heroWorldX"] + 120), None)
            if e is None:
                return True
            if e[1] < FEET_STEP:
                rest["leapt"], rest["since"] = True, None
            elif rest["since"] is None:
                rest["since"] = s["ticks"]
            waited = rest["since"] is not None and s["ticks"] - rest["since"]
            return rest["since"] is not None and ((rest["leapt"] and waited >= 3) or waited >= 60)
        self.until(resting, "the hopper rests", 8)
        self.jump()
        self.land("over the hopper")
        # The crate, the step beside the cliff and the cliff: each jumped up when it stops Vokle;
        # off the ledge's far end, past the checkpoint to the ball; over the hedgehog.
        self.run_right(BALL_X - 16, "up the cliff to the ball", seconds=15)
        self.run_right(BALL_X, "by the ball", jump_when_stuck=False, seconds=3)
        self.hold()
        self.settle("stop by the ball")
        self.pass_patroller(1416, 1512, 1440, 1470, "the hedgehog")
        # The spikes: a jump to each plank, let go of the pad to land in its middle.
        self.run_right(SPIKES_JUMP_X, "up to the spikes", jump_when_stuck=False)
        for k, plank in enumerate(PLANKS):
            if k > 0:
                self.run_right(PLANKS[k - 1] + PLANK_TAKE_OFF, "along the plank at %d" % PLANKS[k - 1],
                               jump_when_stuck=False, seconds=3)
            self.jump()
            self.until(lambda s: s["heroWorldX"] >= plank - 9 or s["onFloor"], "over the plank at %d" % plank, 3)
            self.hold()
            s = self.land("onto the plank at %d" % plank)
            if s["heroWorldY"] != FEET_PLANK or abs(s["heroWorldX"] - plank) > 16:
                raise LevelFailed("missed the plank at %d (x %d, y %d)" % (plank, s["heroWorldX"], s["heroWorldY"]))
            self.settle("stand on the plank at %d" % plank)
            self.hold("right")
        self.jump()
        self.land("off the planks")
        # On past the door to the finish.
        self.run_right(FINISH_X + 16, "to the finish")
        self.until(lambda s: self.finished(), "the level ends", 5)
        self.hold()


def test_phone_level1(checks, server, measures):
    """On a phone in landscape: the title, START GAME and the whole of level 1 by touch alone."""
    with Browser() as browser:
        phone(browser, 844, 390)
        browser.load(server.url, STARTED)
        if not checks.check(tap_to_main_menu(browser), "taps on the title reach the main menu", browser):
            return
        time.sleep(0.5)
        tap_start_game(browser)
        if not checks.wait(browser, STATE + ".screen == %d && %s.level == 1 && %s.onFloor" % (PLAYING, STATE, STATE),
                           "a tap on START GAME starts level 1", timeout=5):
            return
        player = TouchPlayer(browser, time.monotonic() + 50)
        started = time.monotonic()
        failure = None
        try:
            player.play()
        except LevelFailed as error:
            failure = str(error)
        finally:
            player.hold()
        took = time.monotonic() - started
        measures["level 1 by touch (s)"] = took
        s = player.state
        checks.check(failure is None and player.finished(),
                     "level 1 played to its finish by touch in %.1f s (energy at least %s, lives %s)%s"
                     % (took, player.worst_energy, s and s["lives"], ": " + failure if failure else ""), browser)
        checks.check(not browser.errors, "no console errors through level 1: %s" % browser.errors)


CACHED_BYTES = ("caches.open('lumbrel-' + Module.build).then(function (cache) {"
                " return cache.keys().then(function (keys) { return Promise.all(keys.map(function (key) {"
                " return cache.match(key).then(function (r) { return r.arrayBuffer(); })"
                ".then(function (b) { return b.byteLength; }); })); }); })"
                ".then(function (sizes) { return [sizes.length, sizes.reduce(function (a, b) { return a + b; }, 0)]; })")
PROGRAM_FILES = ("performance.getEntriesByType('resource').map(function (e) { return e.name.split('/').pop(); })"
                 ".filter(function (n) { return n.indexOf('lumbrel.') == 0; })")


def test_offline(checks, site, work, measures):
    """The installed page: the manifest, a visit, the same page with the server gone, a new build."""
    copy = os.path.join(work, "site-copy")
    shutil.copytree(site, copy)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    server = serve(copy)
    port, url = server.port, server.url
    try:
        with Browser() as browser:
            browser.load(url, STARTED)
            build = browser.evaluate("document.getElementById('build').textContent")
            checks.wait(browser, "Module.worker == 'installed' && !!navigator.serviceWorker.controller",
                        "after the first frame the service worker keeps this build's files", timeout=30)
            count, size = browser.evaluate(CACHED_BYTES, await_promise=True)
            measures["service worker cache (files)"] = count
            measures["service worker cache (bytes)"] = size
            manifest = browser.call("Page.getAppManifest")
            checks.check(not manifest.get("errors") and '"short_name"' in manifest.get("data", ""),
                         "the browser reads the manifest without errors (%s)" % manifest.get("errors"))
            errors = browser.call("Page.getInstallabilityErrors").get("installabilityErrors")
            checks.check(errors == [], "the page can be installed (%s)" % errors)

            # The server gone: the page, the program and the demo game come from the worker.
            server.close()
            since = len(browser.console)
            browser.load(url, STARTED)
            checks.check(screen(browser) == TITLE and logged(browser, since, "assets: game files in /game"),
                         "offline, the page starts at the title with the demo game", browser)
            start_level_one(browser)
            checks.check(browser.evaluate(STATE + ".screen == %d && %s.level == 1" % (PLAYING, STATE)),
                         "offline, START GAME plays level 1", browser)

            # A new build served: the next load takes its files only, and the worker keeps them
            # in place of the old ones.
            new = subprocess.run([sys.executable, os.path.join(root, "scripts", "web", "site.py"), copy, root,
                                  "--salt", "the next build"], check=True, capture_output=True,
                                 text=True).stdout.strip()
            server = serve(copy, port)
            browser.load(url, STARTED)
            shown = browser.evaluate("document.getElementById('build').textContent")
            files = browser.evaluate(PROGRAM_FILES)
            checks.check(new != build and shown == new and files and
                         all(name.endswith("?v=" + new) for name in files),
                         "a new build's page loads its own files only (build %s, then %s: %s)"
                         % (build, shown, files), browser)
            checks.wait(browser, "Module.worker == 'installed'", "the new build's worker installs", timeout=30)
            checks.wait(browser, "(caches.keys().then(function (k) { window.cacheNames = k.join(); }),"
                        " window.cacheNames == 'lumbrel-%s')" % new,
                        "its cache replaces the old build's", timeout=15)
            server.close()
            browser.load(url, STARTED)
            checks.check(browser.evaluate("document.getElementById('build').textContent") == new and
                         screen(browser) == TITLE, "offline again, the new build starts", browser)
            checks.check(not browser.errors, "no console errors offline: %s" % browser.errors)
    finally:
        server.close()


def central_entry(data, name):
    """The offset of a zip's central directory entry for name."""
    at = 0
    while True:
        at = data.index(b"PK\x01\x02", at)
        length = int.from_bytes(data[at + 28:at + 30], "little")
        if data[at + 46:at + 46 + length] == name.encode():
            return at
        at += 4


def write_bad_files(folder, second_game):
    """The picks a page must refuse, each with the words its notice must hold."""
    def game_file(name):
        with open(os.path.join(second_game, name), "rb") as f:
            return f.read()
    names = sorted(os.listdir(second_game))
    picks = []

    def patched_zip(label, method, contents, patch):
        """The game zipped into folder/label.zip, then its bytes changed by patch(data)."""
        path = os.path.join(folder, label + ".zip")
        with zipfile.ZipFile(path, "w", method) as z:
            for name in names:
                z.writestr(name, contents(name))
        with open(path, "rb") as f:
            data = bytearray(f.read())
        patch(data)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def told_size(size):
        def patch(data):
            at = central_entry(data, "LEVEL3.SQZ")
            data[at + 24:at + 28] = size.to_bytes(4, "little")
        return patch

    # An entry that says 5,523 bytes and inflates to 64 MB.
    bomb = patched_zip("bomb", zipfile.ZIP_DEFLATED,
                       lambda name: bytes(64 << 20) if name == "LEVEL3.SQZ" else game_file(name), told_size(5523))
    picks.append(("an entry that inflates past its told size", [bomb], "more than the 5523 bytes"))

    # An entry that says 1 GB.
    large = patched_zip("large", zipfile.ZIP_DEFLATED, game_file, told_size(1 << 30))
    picks.append(("an entry that says 1 GB", [large], "too large"))

    # A stored VEQ.COM with one byte changed: its CRC-32 no longer matches.
    def flip_a_byte(data):
        local = int.from_bytes(data[central_entry(data, "VEQ.COM") + 42:][:4], "little")
        start = local + 30 + int.from_bytes(data[local + 26:local + 28], "little") + \
            int.from_bytes(data[local + 28:local + 30], "little")
        data[start + 100] ^= 0x55
    crc = patched_zip("crc", zipfile.ZIP_STORED, game_file, flip_a_byte)
    picks.append(("an entry whose CRC-32 does not match", [crc], "CRC-32"))

    # A first entry that climbs out of its folder.
    climbing = os.path.join(folder, "climbing.zip")
    with zipfile.ZipFile(climbing, "w") as z:
        z.writestr(zipfile.ZipInfo("x/.."), b"")
        for name in names:
            z.writestr(name, game_file(name))
    picks.append(("a name that climbs out of its folder", [climbing], "outside its folder"))

    # Loose sets: a cut level, an empty font, a VEQ.COM that is no program, one of 200 MB.
    def loose(label, changes, words):
        where = os.path.join(folder, label.replace(" ", "-"))
        os.makedirs(where)
        for name in names:
            with open(os.path.join(where, name), "wb") as f:
                f.write(changes[name](name) if name in changes else game_file(name))
        picks.append((label, [os.path.join(where, name) for name in names], words))
    loose("a cut level", {"LEVEL3.SQZ": lambda n: game_file(n)[:len(game_file(n)) // 2]}, "level3.sqz")
    loose("an empty font", {"FONTS.SQZ": lambda n: b""}, "fonts.sqz")
    loose("a VEQ.COM that is no program", {"VEQ.COM": lambda n: b"not a program" * 100}, "VEQ.COM")
    huge = os.path.join(folder, "huge", "VEQ.COM")
    os.makedirs(os.path.dirname(huge))
    with open(huge, "wb") as f:
        f.truncate(200 << 20)  # sparse: nothing written
    picks.append(("a VEQ.COM of 200 MB", [huge], "larger than a game's files"))
    return picks


STORED = ("(function(){ var FS = Module.FS; return FS.readdir('/persist/picked').filter(function (n) {"
          " return n[0] != '.'; }).sort().map(function (n) { var d = FS.readFile('/persist/picked/' + n);"
          " var sum = 0; for (var i = 0; i < d.length; i++) sum = (sum * 31 + d[i]) >>> 0;"
          " return n + ':' + d.length + ':' + sum; }); })()")


def test_refused_picks(checks, server, work, second_game):
    """Picks the page must refuse leave the stored game as it was; a stored game that no longer
    plays gives a notice, never a dialog."""
    picks = write_bad_files(work, second_game)
    with Browser() as browser:
        browser.load(server.url, STARTED)
        since = len(browser.console)
        browser.set_files("#files", [os.path.join(second_game, name) for name in sorted(os.listdir(second_game))])
        wait_logged(browser, since, "assets: game files in /persist/picked")
        browser.wait_for(STARTED, timeout=30)
        stored = browser.evaluate(STORED)
        checks.check(len(stored) == len(os.listdir(second_game)), "a game is stored (%d files)" % len(stored))
        browser.evaluate("window.notReloaded = true")
        for label, files, words in picks:
            browser.evaluate("document.getElementById('notice').textContent = ''")
            browser.set_files("#files", files)
            try:
                text = browser.wait_for("document.getElementById('notice').textContent", timeout=20)
            except BrowserError:
                text = ""
            checks.check(words in text, "%s is refused with a notice naming why (%r)" % (label, text), browser)
            checks.check(browser.evaluate(STORED) == stored and browser.evaluate("window.notReloaded === true"),
                         "%s leaves the stored game as it was" % label, browser)

        # A stored file damaged behind the page's back: the demo plays, the page says so.
        browser.evaluate("(function(){ var p = '/persist/picked/SPREXP.SQZ', d = Module.FS.readFile(p);"
                         " Module.FS.writeFile(p, d.subarray(0, d.length >> 1)); Module.persistSync(); })()")
        browser.wait_for("!persistBusy", timeout=10)
        since = len(browser.console)
        browser.reload(STARTED)
        checks.check(logged(browser, since, "assets: game files in /game"),
                     "a stored game that no longer plays leaves the demo playing")
        checks.wait(browser, "document.getElementById('notice').textContent.indexOf(\"Your files can't be played\") == 0"
                    " && document.getElementById('notice').textContent.indexOf('Forget files') > 0"
                    " && !document.getElementById('forget').hidden",
                    "the page says so and offers \"Forget files\"")
        checks.check(not browser.events("Page.javascriptDialogOpening"), "no dialog blocks the page")
        checks.check(not browser.errors, "no console errors with refused files: %s" % browser.errors)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    site = os.path.abspath(sys.argv[1])
    kit = os.path.abspath(sys.argv[2])
    checks = Checks(site.rstrip("/") + "-shots")
    os.makedirs(checks.shots, exist_ok=True)  # the phone pictures are kept there, failing or not
    measures = {}
    pictures = {}
    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="lumbrel-web-test-")
    profile = os.path.join(work, "profile")
    os.makedirs(profile)
    try:
        second_game, second_zip = write_second_game(kit, work)
        with serve(site) as server:
            for step in (lambda: test_loading(checks, server, measures),
                         lambda: test_demo(checks, server, profile, measures, pictures),
                         lambda: test_picked_files(checks, server, profile, second_game, second_zip, pictures),
                         lambda: test_next_visit(checks, server, profile, second_game),
                         lambda: test_refused_picks(checks, server, work, second_game),
                         lambda: test_phone(checks, server),
                         lambda: test_phone_level1(checks, server, measures),
                         lambda: test_offline(checks, site, work, measures)):
                try:
                    step()
                except BrowserError as error:
                    checks.check(False, "browser step failed: %s" % error)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()
    for name in sorted(os.listdir(site)):
        print("size  %-14s %9d bytes" % (name, os.path.getsize(os.path.join(site, name))))
    for name, value in measures.items():
        print("measure  %s: %.1f" % (name, value))
    print("measure  whole browser test (s): %.1f" % (time.monotonic() - started))
    print("%d passed, %d failed" % (checks.passed, len(checks.failed)))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
