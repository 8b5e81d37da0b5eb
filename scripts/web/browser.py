"""Drives Debian's headless Chromium for the web build's tests.

serve(folder) serves a folder on 127.0.0.1; Browser starts Chromium with a profile folder of its
own and talks to it over the DevTools protocol through a pipe (--remote-debugging-pipe), so no
port and no extra package is needed. The steps a test needs are methods of Browser: load a page,
wait for a JavaScript condition, press and hold keys, click, take a screenshot and read its
pixels, collect console errors and exceptions, evaluate JavaScript, reload, hand files to an
<input type=file>, and slow the network down.

Only the Python standard library is used.
"""

import base64
import fcntl
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib

CHROMIUM = "/usr/bin/chromium"

# Flags for Debian's Chromium run as root on a machine without a network or a GPU. WebGL comes
# from SwiftShader through ANGLE. Audio is muted, but an AudioContext still runs once a gesture
# started it; the default autoplay policy stays, so that a page waits for that gesture as it
# would for a player.
CHROMIUM_FLAGS = [
    "--headless=new",
    "--no-sandbox",
    "--disable-gpu-sandbox",
    "--use-gl=angle",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--disable-quic",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--disable-breakpad",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
    "--mute-audio",
    "--password-store=basic",
    "--use-mock-keychain",
]


class BrowserError(Exception):
    """A DevTools command failed, a wait timed out, or Chromium went away."""


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        pass


class Server:
    """A static file server for one folder on 127.0.0.1, on a free port."""

    def __init__(self, folder, port=0):
        handler = functools.partial(_QuietHandler, directory=str(folder))
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self._httpd.server_address[1]
        self._httpd.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def serve(folder, port=0):
    """Serves folder; port 0 takes a free one (a later server may take the same port again)."""
    return Server(folder, port)


# Keys by the DOM's key code: (key, code, Windows virtual key code, text typed).
_KEYS = {
    "Space": (" ", "Space", 32, " "),
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Escape": ("Escape", "Escape", 27, ""),
    "Tab": ("Tab", "Tab", 9, ""),
    "Backspace": ("Backspace", "Backspace", 8, ""),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, ""),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, ""),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, ""),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, ""),
    "PageUp": ("PageUp", "PageUp", 33, ""),
    "PageDown": ("PageDown", "PageDown", 34, ""),
    "F11": ("F11", "F11", 122, ""),
    "Shift": ("Shift", "ShiftLeft", 16, ""),
}


def _key(name):
    if name in _KEYS:
        return _KEYS[name]
    if len(name) == 1 and name.isalnum():
        upper = name.upper()
        code = ("Key" + upper) if name.isalpha() else ("Digit" + name)
        return (name, code, ord(upper), name)
    raise BrowserError("unknown key %r" % name)


class Image:
    """A decoded screenshot: width, height and rows of (r, g, b) tuples."""

    def __init__(self, png):
        self.png = png
        self.width, self.height, self.rows = _decode_png(png)

    def pixel(self, x, y):
        return self.rows[y][x]

    def average(self, x, y, width, height):
        """The mean colour of a region, as an (r, g, b) tuple of floats."""
        total = [0, 0, 0]
        for row in self.rows[y:y + height]:
            for pixel in row[x:x + width]:
                for i in range(3):
                    total[i] += pixel[i]
        count = max(1, width * height)
        return tuple(t / count for t in total)

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.png)


def _decode_png(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise BrowserError("screenshot is not a PNG")
    pos = 8
    idat = b""
    width = height = depth = colour = interlace = None
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise BrowserError("unsupported PNG (depth %s, colour type %s)" % (depth, colour))
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + predictor) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def _move_above_nine(fd):
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


class Browser:
    """One headless Chromium with one page.

    profile: the user-data folder; a new temporary one (removed on close) when None. Passing the
    same folder to a later Browser starts that browser with the storage the earlier one left.
    prefix: a command that runs Chromium, such as ("taskset", "-c", "0,1") to keep it and every
    process it starts on two processors.
    """

    def __init__(self, profile=None, width=960, height=600, flags=(), log=None, prefix=()):
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="lumbrel-chromium-")
        self._log = log or (lambda text: None)
        self._next_id = 0
        self._pending = {}
        self._lock = threading.Lock()
        self._events = []
        self._event_waiters = []
        self.console = []      # (level, text) for every console message and log entry
        self.errors = []       # console errors, failed loads and uncaught exceptions
        self._closed = False

        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        # Moved above 9, so that handing them over as 3 and 4 never overwrites one of them.
        to_browser_read, from_browser_write = (_move_above_nine(to_browser_read),
                                               _move_above_nine(from_browser_write))
        argv = [*prefix, CHROMIUM, *CHROMIUM_FLAGS, *flags, "--remote-debugging-pipe",
                "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
                "about:blank"]
        # Chromium reads commands from descriptor 3 and writes answers to descriptor 4.
        script = 'exec "$@" 3<&%d 4>&%d %d<&- %d>&-' % (
            to_browser_read, from_browser_write, to_browser_read, from_browser_write)
        self._stderr = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            ["/bin/bash", "-c", script, "bash", *argv], pass_fds=(to_browser_read, from_browser_write),
            stdin=subprocess.DEVNULL, stdout=self._stderr, stderr=self._stderr)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._reader = threading.Thread(target=self._read_messages, daemon=True)
        self._reader.start()

        try:
            target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
            self._session = self.send("Target.attachToTarget",
                                      {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Page", "Runtime", "Log", "Network", "DOM"):
                self.call(domain + ".enable")
            self.call("Page.bringToFront")
            self.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
        except BrowserError as error:
            output = self.stderr_text()[-2000:]
            self.close()
            raise BrowserError("Chromium did not start: %s\n%s" % (error, output)) from None

    # -- the protocol

    def _read_messages(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                self._dispatch(json.loads(message))
        with self._lock:
            self._closed = True
            for waiter in self._pending.values():
                waiter["done"].set()

    def _dispatch(self, message):
        if "id" in message:
            with self._lock:
                waiter = self._pending.get(message["id"])
            if waiter:
                waiter["message"] = message
                waiter["done"].set()
            return
        method = message.get("method", "")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.console.append((params["type"], text))
            self._log("console.%s: %s" % (params["type"], text))
            if params["type"] in ("error", "assert"):
                self.errors.append("console: " + text)
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.errors.append("exception: " + text)
            self._log("exception: " + text)
        elif method == "Log.entryAdded":
            entry = params["entry"]
            self.console.append((entry["level"], entry["text"]))
            if entry["level"] == "error":
                self.errors.append("log: %s %s" % (entry["text"], entry.get("url", "")))
                self._log("log error: %s %s" % (entry["text"], entry.get("url", "")))
        with self._lock:
            self._events.append(message)

    def send(self, method, params=None, session=None, timeout=30):
        """Sends one command and returns its result; raises BrowserError on an error answer."""
        with self._lock:
            if self._closed:
                raise BrowserError("Chromium has gone away (%s)" % method)
            self._next_id += 1
            command_id = self._next_id
            waiter = {"done": threading.Event(), "message": None}
            self._pending[command_id] = waiter
        message = {"id": command_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        finished = waiter["done"].wait(timeout)
        with self._lock:
            del self._pending[command_id]
        answer = waiter["message"]
        if not finished or answer is None:
            raise BrowserError("no answer to %s within %s s" % (method, timeout))
        if "error" in answer:
            raise BrowserError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def call(self, method, params=None, timeout=30):
        """Sends one command to the page."""
        return self.send(method, params, self._session, timeout)

    def _take_event(self, method, since):
        with self._lock:
            for message in self._events[since:]:
                if message.get("method") == method:
                    return message
        return None

    def events(self, method):
        """Every event of that kind seen so far."""
        with self._lock:
            return [m for m in self._events if m.get("method") == method]

    # -- the steps of a test

    def load(self, url, condition=None, timeout=60):
        """Opens url, waits for its load event and then, if given, for a JavaScript condition."""
        since = len(self._events)
        self.call("Page.navigate", {"url": url})
        self._wait_event("Page.loadEventFired", since, timeout)
        if condition:
            self.wait_for(condition, timeout)

    def reload(self, condition=None, timeout=60):
        """Reloads the page; the profile, and so the page's persistent storage, stays."""
        since = len(self._events)
        self.call("Page.reload", {"ignoreCache": True})
        self._wait_event("Page.loadEventFired", since, timeout)
        if condition:
            self.wait_for(condition, timeout)

    def _wait_event(self, method, since, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self._take_event(method, since):
                return
            time.sleep(0.02)
        raise BrowserError("no %s within %s s" % (method, timeout))

    def evaluate(self, expression, await_promise=False):
        """Evaluates JavaScript in the page and returns its value (JSON-compatible values only)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise})
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise BrowserError("evaluating %r: %s" % (expression, text))
        return result["result"].get("value")

    def wait_for(self, condition, timeout=30, interval=0.05):
        """Waits until a JavaScript expression is truthy and returns its value."""
        deadline = time.monotonic() + timeout
        last_error = None
        while time.monotonic() < deadline:
            try:
                value = self.evaluate("(function(){ try { return (%s); } catch (e) { return null; } })()"
                                      % condition)
                if value:
                    return value
            except BrowserError as error:   # the page may be between two documents
                last_error = error
            time.sleep(interval)
        raise BrowserError("%r still false after %s s%s" % (
            condition, timeout, " (%s)" % last_error if last_error else ""))

    def key_down(self, name):
        key, code, key_code, text = _key(name)
        params = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                  "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code}
        if text:
            params["text"] = text
            params["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", params)

    def key_up(self, name):
        key, code, key_code, _ = _key(name)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": key_code,
                                             "nativeVirtualKeyCode": key_code})

    def press(self, name, hold_ms=50):
        """Presses a key, holds it for hold_ms milliseconds and lets it go."""
        self.key_down(name)
        time.sleep(hold_ms / 1000)
        self.key_up(name)

    def click(self, x, y):
        """Clicks the left mouse button at a point of the page, in CSS pixels."""
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            params = {"type": kind, "x": x, "y": y}
            if kind != "mouseMoved":
                params.update(button="left", clickCount=1)
            self.call("Input.dispatchMouseEvent", params)

    def touch(self, kind, points):
        """A touch event: kind is "start", "move" or "end"; points are (x, y, id) in CSS pixels:
        for "start" and "move" every finger on the screen after it, for "end" the fingers lifted
        (the protocol lifts those it names; none named lifts them all)."""
        self.call("Input.dispatchTouchEvent", {
            "type": {"start": "touchStart", "move": "touchMove", "end": "touchEnd"}[kind],
            "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                            for x, y, i in points]})

    def tap(self, x, y, hold_ms=60):
        """One finger's tap at a point of the page, in CSS pixels."""
        self.touch("start", [(x, y, 90)])
        time.sleep(hold_ms / 1000)
        self.touch("end", [])

    def screenshot(self, path=None):
        """Takes a screenshot of the page's viewport and returns it as an Image."""
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        image = Image(base64.b64decode(data))
        if path:
            image.save(path)
        return image

    def set_files(self, selector, paths):
        """Hands files to the <input type=file> that a CSS selector finds; fires its change event."""
        root = self.call("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
        node = self.call("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
        if not node:
            raise BrowserError("no element %r" % selector)
        self.call("DOM.setFileInputFiles", {"nodeId": node,
                                            "files": [os.path.abspath(p) for p in paths]})

    def add_startup_script(self, source):
        """Runs a script in every document the page opens from now on, before the page's own."""
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def loading_bar_steps(self, timeout=60):
        """Watches the page's loading bar until it hides: the widths it showed between 0 and 100%."""
        widths = set()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                width, hidden = self.evaluate(
                    "[document.getElementById('loading-bar').style.width,"
                    " document.getElementById('loading').hidden]")
            except BrowserError:
                continue
            if hidden:
                break
            widths.add(width)
            time.sleep(0.03)
        return sorted(w for w in widths if w and w not in ("0%", "100.0%"))

    def throttle(self, bytes_per_second=None, latency_ms=0):
        """Limits the page's download rate; None lifts the limit."""
        self.call("Network.emulateNetworkConditions", {
            "offline": False, "latency": latency_ms if bytes_per_second else 0,
            "downloadThroughput": bytes_per_second or -1, "uploadThroughput": -1})

    def close(self):
        try:
            if not self._closed:
                self.send("Browser.close", timeout=10)
        except BrowserError:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        self._reader.join(timeout=5)
        os.close(self._from_browser)
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def stderr_text(self):
        """What Chromium itself printed, for diagnosing a failed start."""
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
