#!/usr/bin/python3
# devtools.py -- headless Chromium over its DevTools protocol, for the page's test and benchmark
#
# A page served on 127.0.0.1 from a folder, and one Chromium page driven over a websocket
# (Debian's python3-websocket): calls, input events, values of expressions, and the PNG
# reading the checks compare pictures with. A missing tool is a skip (exit 77).
import functools
import http.server
import json
import os
import shutil
import socketserver
import struct
import subprocess
import sys
import threading
import time
import urllib.request
import zlib

SKIP = 77
WAIT_SECONDS = 60  # the longest any awaited event may take on a busy machine


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


# What the page wrote to its console, for a failure to show.
console = []


def fail(why):
    print("FAIL: " + why)
    for line in console[-10:]:
        print("  page: " + line)
    sys.exit(1)


try:
    import websocket
except ImportError:
    skip("python3-websocket is missing (tools/install-deps.sh installs it)")
if not shutil.which("chromium"):
    skip("chromium is missing (tools/install-deps.sh installs it)")


def wait_for(what, probe, seconds=WAIT_SECONDS):
    """Polls probe() until it answers something true; fails naming what did not happen."""
    deadline = time.monotonic() + seconds
    while True:
        answer = probe()
        if answer:
            return answer
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.01)


def png_rgb(data):
    """The RGB bytes of an 8-bit RGB or RGBA PNG, row after row."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, color = header[:4]
    if depth != 8 or color not in (2, 6):
        fail("a PNG of depth %d and colour type %d" % (depth, color))
    channels = 3 if color == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line) if channels == 3 else bytes(b for j, b in enumerate(line) if j % 4 != 3))
        previous = line
    return width, height, b"".join(rows)


class DevTools:
    """One page of a headless Chromium, driven over its DevTools protocol."""

    def __init__(self, url, profile, window="1400,900", flags=()):
        command = [shutil.which("chromium"), "--headless=new", "--remote-debugging-port=0",
                   "--user-data-dir=" + profile, "--no-first-run", "--window-size=" + window,
                   "--disable-background-timer-throttling"] + list(flags) + ["about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.browser = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(profile, "chromium.log"), "w"))
        port_file = os.path.join(profile, "DevToolsActivePort")

        def port():
            if self.browser.poll() is not None:
                fail("chromium ended at start-up (see %s/chromium.log)" % profile)
            lines = open(port_file).read().split("\n") if os.path.exists(port_file) else []
            return lines[0] if len(lines) >= 2 and lines[0] else None

        self.port = wait_for("Chromium's DevToolsActivePort", port)
        page = [t for t in self.targets() if t["type"] == "page"][0]
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"],
                                                  suppress_origin=True, timeout=WAIT_SECONDS)
        self.sequence = 0
        self.events = []
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.downloads = os.path.join(profile, "downloads")
        self.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.call("Page.navigate", url=url)

    def targets(self):
        """The browser's targets (pages, tabs) as its /json list gives them."""
        return json.load(urllib.request.urlopen("http://127.0.0.1:%s/json" % self.port))

    def take(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            console.append(" ".join(str(a.get("value")) for a in message["params"]["args"]))
        elif message.get("method") == "Runtime.exceptionThrown":
            fail("the page threw: %s" % message["params"]["exceptionDetails"])
        elif "method" in message:
            self.events.append(message)

    def call(self, method, **params):
        self.sequence += 1
        self.socket.send(json.dumps({"id": self.sequence, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.sequence:
                if "error" in message:
                    fail("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.take(message)

    def value(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            fail("%s threw: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def centre(self, selector):
        node = self.call("DOM.querySelector", nodeId=self.call("DOM.getDocument")["root"]["nodeId"],
                         selector=selector)["nodeId"]
        if not node:
            fail("the page has no " + selector)
        quad = self.call("DOM.getBoxModel", nodeId=node)["model"]["content"]
        return node, (quad[0] + quad[4]) / 2, (quad[1] + quad[5]) / 2

    def focus(self, selector):
        self.call("DOM.focus", nodeId=self.centre(selector)[0])

    def click(self, x, y, button="left"):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, clickCount=1)

    def key(self, key, code, virtual, text=None):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": virtual}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=virtual)

    def close(self):
        self.browser.terminate()
        try:
            self.browser.wait(10)
        except subprocess.TimeoutExpired:
            self.browser.kill()


def serve(folder):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = socketserver.TCPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
