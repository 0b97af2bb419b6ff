"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe.

Chromium reads commands from its file descriptor 3 and writes answers and events to 4, each
message one JSON text ended by a NUL byte. No browser is downloaded: the caller names the binary.
"""
import fcntl
import json
import os
import signal
import subprocess
import tempfile
import threading
import time


class CdpError(RuntimeError):
    pass


class Browser:
    """A headless Chromium with a fresh profile (or the one named, which close() then keeps),
    ended by close() or killed by kill()."""

    def __init__(self, binary, extra_flags=(), profile=None):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="tiletrio-chromium-")
        flags = [
            "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            f"--user-data-dir={self.profile}", "--remote-debugging-pipe",
        ]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
        flags += list(extra_flags)
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # Lift the browser's ends above 4, so that putting them at 3 and 4 closes neither.
        to_browser_r, from_browser_w = (self._lift(fd) for fd in (to_browser_r, from_browser_w))
        # The pipes must sit at descriptors 3 and 4 in the browser; bash puts them there.
        redirect = f'exec "$0" "$@" 3<&{to_browser_r} 4>&{from_browser_w} {to_browser_r}<&- {from_browser_w}>&-'
        self.log_path = os.path.join(self.profile, "chromium.log")
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            ["/bin/bash", "-c", redirect, binary, *flags], pass_fds=(to_browser_r, from_browser_w),
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 1
        self._lock = threading.Lock()
        self._answers = {}
        self._answered = threading.Condition(self._lock)
        self._listeners = []
        self._closed = False
        threading.Thread(target=self._read, daemon=True).start()

    @staticmethod
    def _lift(fd):
        high = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
        os.close(fd)
        return high

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._closed = True
                    self._answered.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self._lock:
                        self._answers[message["id"]] = message
                        self._answered.notify_all()
                else:
                    for listener in list(self._listeners):
                        listener(message)

    def on_event(self, listener):
        """Calls listener(message) for every event, on the reader thread."""
        self._listeners.append(listener)

    def send(self, method, params=None, session=None, timeout=30, wait=True):
        """Sends one command; returns its result, or raises CdpError with the browser's message."""
        with self._lock:
            if self._closed:
                raise CdpError(f"{method}: the browser has gone")
            ident = self._next_id
            self._next_id += 1
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        try:
            os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        except (OSError, TypeError) as e:
            raise CdpError(f"{method}: the browser has gone ({e})")
        if not wait:
            return None
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._answers:
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise CdpError(f"{method}: no answer" + (" (the browser has gone)" if self._closed else ""))
                self._answered.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise CdpError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except CdpError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self._end()

    def kill(self):
        """SIGKILL to the browser and every process it started, at once, as a phone ends a
        browser: nothing of it runs on to tidy up or to finish a write."""
        for pid in [self.process.pid] + self._descendants():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait()
        self._end()

    def _descendants(self):
        parents = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                parents.setdefault(int(fields[1]), []).append(int(entry))
            except (OSError, IndexError, ValueError):
                continue
        found, todo = [], [self.process.pid]
        while todo:
            for child in parents.get(todo.pop(), []):
                found.append(child)
                todo.append(child)
        return found

    def _end(self):
        if self._to_browser is None:
            return
        os.close(self._to_browser)
        self._to_browser = None
        self._log.close()
        if self.own_profile:
            subprocess.run(["rm", "-rf", self.profile], check=False)


class Page:
    """One tab, attached in flat mode: commands carry its session id."""

    def __init__(self, browser):
        self.browser = browser
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.target = target
        self.session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.console = []      # (level, text) of every console message and uncaught exception
        self.crashed = False
        browser.on_event(self._event)
        for domain in ("Page.enable", "Runtime.enable"):
            self.send(domain)

    def _event(self, message):
        if message.get("sessionId") != self.session:
            return
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append((params.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.console.append(("exception", text))
        elif method == "Inspector.targetCrashed":
            self.crashed = True

    def send(self, method, params=None, timeout=30, wait=True):
        return self.browser.send(method, params, session=self.session, timeout=timeout, wait=wait)

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression (promises awaited); raises on a thrown error."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise CdpError(details.get("exception", {}).get("description") or details.get("text"))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout, interval=0.02):
        """Polls expression until it is truthy; returns its value. An error while the page is
        (re)loading counts as not yet, until the time is up."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except CdpError:
                if time.monotonic() > deadline:
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise CdpError(f"timed out waiting for {expression}")
            time.sleep(interval)

    def navigate(self, url):
        self.console.clear()
        self.crashed = False
        self.send("Page.navigate", {"url": url})

    def touch(self, x, y, hold=0.05):
        """A finger down at (x, y) in page CSS pixels, held, then lifted: real touch events."""
        point = {"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        time.sleep(hold)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def click(self, x, y, hold=0.05):
        """The left mouse button pressed at (x, y) in page CSS pixels, held, then released."""
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        self.send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": x, "y": y, "button": "left", "clickCount": 1})
        time.sleep(hold)
        self.send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": x, "y": y, "button": "left", "clickCount": 1})

    def drag(self, points, step=0.03):
        """One finger down at the first point, moved through the others, lifted at the last."""
        def at(p):
            return {"x": p[0], "y": p[1], "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [at(points[0])]})
        for p in points[1:]:
            time.sleep(step)
            self.send("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [at(p)]})
        time.sleep(step)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot_png(self, clip=None):
        """The page as PNG bytes; clip {x, y, width, height, scale} in CSS pixels takes a part."""
        import base64
        params = {"format": "png"}
        if clip:
            params["clip"] = clip
        return base64.b64decode(self.send("Page.captureScreenshot", params)["data"])

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(self.screenshot_png())

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})
