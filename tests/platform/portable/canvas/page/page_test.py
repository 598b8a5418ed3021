#!/usr/bin/python3
# page_test.py -- the page's test build in headless Chromium over the DevTools protocol, frame by frame against the native renderer
#
# Usage: page_test.py PAGE_FOLDER RENDERER OUTPUT_FOLDER
# The page is served on 127.0.0.1; Chromium runs headless with a profile of its own and a
# debugging port it picks (read from DevToolsActivePort). Through the test build's hook the
# page runs on a seed and a scripted clock and holds after each frame until allowed on; the
# input comes as DevTools input events on the canvas and on the dialog's HTML controls. At
# each check the canvas's bytes equal the native renderer's picture for the same seed, clock
# and input at that frame. Exit 77 (a skip) when Chromium, python3-websocket or the page's
# build is missing.
import base64
import functools
import hashlib
import http.server
import json
import os
import shutil
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

SKIP = 77
SEED, START_TIME, SECONDS_PER_FRAME = 5, 1000000, 0.25
WAIT_SECONDS = 60  # the longest any awaited event may take on a busy machine



def control_ids():
    """The program's control ids, as app/resource.h defines them."""
    root = os.path.dirname(os.path.abspath(__file__))
    for _ in range(5):
        root = os.path.dirname(root)
    ids = {}
    for line in open(os.path.join(root, "app", "resource.h")):
        words = line.split()
        if len(words) >= 3 and words[0] == "#define" and words[1].startswith("IDC_"):
            ids[words[1]] = int(words[2].strip("()"))
    return ids


IDS = control_ids()
IDC_COLOR_SCHEME, IDC_GRAVITY, IDC_PARTICLES = (IDS["IDC_COLOR_SCHEME"], IDS["IDC_GRAVITY"],
                                                IDS["IDC_PARTICLES"])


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

    def __init__(self, url, profile):
        command = [shutil.which("chromium"), "--headless=new", "--remote-debugging-port=0",
                   "--user-data-dir=" + profile, "--no-first-run", "--window-size=1400,900",
                   "--disable-background-timer-throttling", "about:blank"]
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
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json" % self.port))
        page = [t for t in targets if t["type"] == "page"][0]
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"],
                                                  suppress_origin=True, timeout=WAIT_SECONDS)
        self.sequence = 0
        self.events = []
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.downloads = os.path.join(profile, "downloads")
        self.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.call("Page.navigate", url=url)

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


class Page:
    """The page's test hook: frames run up to a count, and the canvas read back."""

    def __init__(self, tools, renderer, out):
        self.tools, self.renderer, self.out = tools, renderer, out
        self.frames = 0
        self.script = []

    def run_to(self, frames):
        self.tools.value("cinderwickTest.allow(%d)" % frames)
        wait_for("frame %d" % frames, lambda: self.tools.value("cinderwickTest.frames") >= frames)
        self.frames = frames

    def canvas(self):
        shown = self.tools.value("cinderwickTest.pixels()")
        if not shown:
            fail("the page shows no canvas")
        rgba = base64.b64decode(shown["rgba"])
        return shown["width"], shown["height"], bytes(b for i, b in enumerate(rgba) if i % 4 != 3)

    def native(self, name):
        """The native renderer's picture of the frames run so far, with the input so far."""
        path = os.path.join(self.out, name + "-native.png")
        command = [self.renderer, "--quiet", "--seed", str(SEED), "--start-time", str(START_TIME),
                   "--seconds-per-frame", str(SECONDS_PER_FRAME), "--frames", str(self.frames),
                   "--png", path]
        if self.script:
            command += ["--input", ";".join(self.script)]
        subprocess.run(command, check=True)
        return png_rgb(open(path, "rb").read())

    def check(self, name):
        shown, native = self.canvas(), self.native(name)
        digest = lambda picture: hashlib.sha256(picture[2]).hexdigest()
        if shown[:2] != native[:2] or digest(shown) != digest(native):
            fail("%s: the canvas at frame %d (%d x %d, %s) is not the native frame (%d x %d, %s)"
                 % (name, self.frames, shown[0], shown[1], digest(shown), native[0], native[1],
                    digest(native)))
        print("ok: %s: frame %d, %d x %d, sha256 %s" % (name, self.frames, shown[0], shown[1],
                                                        digest(shown)))
        return shown


def serve(folder):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = socketserver.TCPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) != 4:
        fail("usage: page_test.py PAGE_FOLDER RENDERER OUTPUT_FOLDER")
    folder, renderer, out = sys.argv[1:]
    if not shutil.which("chromium"):
        skip("chromium is missing (tools/install-deps.sh installs it)")
    if not os.path.exists(os.path.join(folder, "cinderwick.wasm")):
        skip("the page's test build is missing in %s (make web builds it)" % folder)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    profile = tempfile.mkdtemp(prefix="profile-", dir=out)
    server = serve(folder)
    tools = DevTools("http://127.0.0.1:%d/index.html" % server.server_address[1], profile)
    try:
        run_checks(tools, Page(tools, renderer, out), profile)
    finally:
        tools.close()
        server.shutdown()
    shutil.rmtree(profile, ignore_errors=True)


def run_checks(tools, page, profile):
    wait_for("the test hook", lambda: tools.value("typeof cinderwickTest === 'object'"))
    tools.value("cinderwickTest.run(%d, %d, %r)" % (SEED, START_TIME, SECONDS_PER_FRAME))
    tools.call("DOM.enable")

    # Fire after start-up, kept as a screenshot for people to look at.
    page.run_to(40)
    page.check("start-up")
    shot = tools.call("Page.captureScreenshot", format="png")["data"]
    open(os.path.join(page.out, "page-fire.png"), "wb").write(base64.b64decode(shot))

    # A right click on the canvas: an explosion there.
    box = tools.value("(() => { const r = document.querySelector('#cw-desktop canvas')"
                      ".getBoundingClientRect(); return [r.left, r.top]; })()")
    x, y = 320, 200
    tools.click(box[0] + x + 0.5, box[1] + y + 0.5, button="right")
    page.script += ["%d:mouse=%d,%d" % (page.frames, x, y), "%d:explode=%d,%d" % (page.frames, x, y)]
    page.run_to(60)
    page.check("right click")

    # Enter on the fire window: a comet.
    tools.key("Enter", "Enter", 13)
    page.script.append("%d:comet" % page.frames)
    page.run_to(80)
    page.check("Enter")

    # The dialog's controls, found by their control ids: the scheme list one row down, Gravity
    # clicked, and 2000 typed into Particles.
    tools.focus("#cw-control-%d" % IDC_COLOR_SCHEME)
    tools.key("ArrowDown", "ArrowDown", 40)
    scheme = tools.value("document.getElementById('cw-control-%d').selectedIndex" % IDC_COLOR_SCHEME)
    _, gx, gy = tools.centre("#cw-control-%d" % IDC_GRAVITY)
    tools.click(gx, gy)
    gravity = tools.value("document.getElementById('cw-control-%d').checked ? 1 : 0" % IDC_GRAVITY)
    _, px, py = tools.centre("#cw-control-%d" % IDC_PARTICLES)
    tools.click(px, py)
    tools.key("End", "End", 35)
    for _ in range(len(tools.value("document.getElementById('cw-control-%d').value" % IDC_PARTICLES))):
        tools.key("Backspace", "Backspace", 8)
    for digit in "2000":
        tools.key(digit, "Digit" + digit, ord(digit), text=digit)
    if scheme != 1:
        fail("the scheme list is on row %r after one step down from the first" % scheme)
    page.script += ["%d:scheme=%d" % (page.frames, scheme), "%d:gravity=%d" % (page.frames, gravity),
                    "%d:count=2000" % (page.frames)]
    page.run_to(100)
    shown = page.check("dialog")

    # F11 on the fire window: the picture comes as a download, the frame through the palette.
    tools.focus("#cw-desktop canvas")
    tools.key("F11", "F11", 122)
    page.run_to(101)

    def downloaded():
        names = os.listdir(tools.downloads) if os.path.isdir(tools.downloads) else []
        done = [n for n in names if n.startswith("cinderwick-") and n.endswith(".png")]
        return done[0] if done and not any(n.endswith(".crdownload") for n in names) else None

    name = wait_for("the picture's download", downloaded)
    picture = png_rgb(open(os.path.join(tools.downloads, name), "rb").read())
    if picture != shown:
        fail("the downloaded picture is not frame %d as the canvas showed it" % (page.frames - 1))
    print("ok: F11: %s, %d x %d, the canvas's bytes" % (name, picture[0], picture[1]))

    # Escape ends the program: the page stops and says so, with a way to start again.
    tools.key("Escape", "Escape", 27)
    tools.value("cinderwickTest.allow(1000000)")
    wait_for("the page to say the program ended",
             lambda: tools.value("!document.getElementById('cw-ended').hidden"))
    if tools.value("document.querySelector('#cw-desktop canvas') !== null"):
        fail("the fire window's canvas outlived the program")
    if not tools.value("document.getElementById('cw-again') !== null"):
        fail("the ended page offers no way to start again")
    print("ok: Escape: the program ended at frame %d" % tools.value("cinderwickTest.frames"))


if __name__ == "__main__":
    main()
