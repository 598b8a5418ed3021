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
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
from devtools import DevTools, fail, png_rgb, serve, skip, wait_for

SEED, START_TIME, SECONDS_PER_FRAME = 5, 1000000, 0.25


ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), *[".."] * 5))


def control_ids():
    """The program's control ids, as app/resource.h defines them."""
    ids = {}
    for line in open(os.path.join(ROOT, "app", "resource.h")):
        words = line.split()
        if len(words) >= 3 and words[0] == "#define" and words[1].startswith("IDC_"):
            ids[words[1]] = int(words[2].strip("()"))
    return ids


def maker_page():
    """The web page the maker's credit button opens, as app/app.h names it."""
    for line in open(os.path.join(ROOT, "app", "app.h")):
        if "MAKER_WEB_PAGE" in line and '"' in line:
            return line.split('"')[1]
    fail("app/app.h names no MAKER_WEB_PAGE")


IDS = control_ids()
IDC_COLOR_SCHEME, IDC_GRAVITY, IDC_PARTICLES, IDC_MAKER, IDC_FULLSCREEN = (
    IDS["IDC_COLOR_SCHEME"], IDS["IDC_GRAVITY"], IDS["IDC_PARTICLES"], IDS["IDC_MAKER"],
    IDS["IDC_FULLSCREEN"])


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


def main():
    if len(sys.argv) != 4:
        fail("usage: page_test.py PAGE_FOLDER RENDERER OUTPUT_FOLDER")
    folder, renderer, out = sys.argv[1:]
    if not os.path.exists(os.path.join(folder, "cinderwick.wasm")):
        skip("the page's test build is missing in %s (make web builds it)" % folder)
    shutil.rmtree(out, ignore_errors=True)
    server = serve(folder)
    # Every check twice: the canvas drawn through WebGL 2, and through its 2D context where a
    # browser has no WebGL (Chromium with its 3D APIs switched off); the first run ends with
    # Escape on the fire window, the second with the dialog's close box.
    for drawing, flags, expression, ending in (
            ("webgl", [], "!!canvas.cwGl", "Escape"),
            ("2d", ["--disable-3d-apis"], "!!canvas.cwContext", "the dialog's close box")):
        print("-- the canvas drawn through " + drawing)
        kept = os.path.join(out, drawing)
        os.makedirs(kept)
        profile = tempfile.mkdtemp(prefix="profile-", dir=kept)
        tools = DevTools("http://127.0.0.1:%d/index.html" % server.server_address[1], profile,
                         flags=flags)
        try:
            run_checks(tools, Page(tools, renderer, kept), profile,
                       "(() => { const canvas = document.querySelector('#cw-desktop canvas');"
                       " return %s; })()" % expression, ending)
        finally:
            tools.close()
        shutil.rmtree(profile, ignore_errors=True)
    server.shutdown()


def run_checks(tools, page, profile, drawn_so, ending):
    wait_for("the test hook", lambda: tools.value("typeof cinderwickTest === 'object'"))
    tools.value("cinderwickTest.run(%d, %d, %r)" % (SEED, START_TIME, SECONDS_PER_FRAME))
    tools.call("DOM.enable")

    # Fire after start-up, kept as a screenshot for people to look at.
    page.run_to(40)
    if not tools.value(drawn_so):
        fail("the canvas is not drawn the way this run asks")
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

    # From here the program runs free. Another tab in front hides the page: to the program its
    # windows are minimised and the application inactive; in front again, the page is restored
    # and active, and draws on.
    tools.value("cinderwickTest.allow(1e9)")
    program = lambda: tools.value("cinderwickTest.program()")
    tab = tools.call("Target.createTarget", url="about:blank")["targetId"]
    wait_for("the hidden page's windows minimised", lambda: program() == {"minimized": 1, "active": 0})
    tools.call("Target.closeTarget", targetId=tab)
    tools.call("Page.bringToFront")
    tools.focus("#cw-desktop canvas")
    wait_for("the page shown again, restored and active",
             lambda: program() == {"minimized": 0, "active": 1})
    drawn = tools.value("cinderwickTest.frames")
    wait_for("frames after the page came back", lambda: tools.value("cinderwickTest.frames") > drawn)
    print("ok: a hidden page minimised the program, shown again it drew on")

    # F12: full screen through the Fullscreen API, the dialog hidden and its box ticked; the
    # browser leaving full screen by itself is the program leaving it, as F12 would.
    full = ("[!!document.fullscreenElement, document.getElementById('cw-control-%d').checked,"
            " getComputedStyle(document.querySelector('.cw-dialog')).display]" % IDC_FULLSCREEN)
    tools.key("F12", "F12", 123)
    wait_for("full screen", lambda: tools.value(full) == [True, True, "none"])
    tools.value("document.exitFullscreen()")
    wait_for("the program back on the page", lambda: tools.value(full) == [False, False, "block"])
    print("ok: F12 and the browser's own leaving of full screen")

    # The maker's credit button opens its web page in a new tab.
    _, mx, my = tools.centre("#cw-control-%d" % IDC_MAKER)
    tools.click(mx, my)
    wanted = maker_page()
    wait_for("a tab of " + wanted, lambda: wanted in [t["url"] for t in tools.targets()])
    print("ok: the maker's button opened " + wanted)

    # Escape on the fire window, or closing the dialog, ends the program: the page stops and
    # says so, with a way to start again.
    tools.call("Page.bringToFront")
    if ending == "Escape":
        tools.focus("#cw-desktop canvas")
        tools.key("Escape", "Escape", 27)
    else:
        _, cx, cy = tools.centre(".cw-dialog .cw-close")
        tools.click(cx, cy)

    wait_for("the page to say the program ended",
             lambda: tools.value("!document.getElementById('cw-ended').hidden"))
    if tools.value("document.querySelector('#cw-desktop canvas') !== null"):
        fail("the fire window's canvas outlived the program")
    if not tools.value("document.getElementById('cw-again') !== null"):
        fail("the ended page offers no way to start again")
    print("ok: %s: the program ended at frame %d" % (ending, tools.value("cinderwickTest.frames")))


if __name__ == "__main__":
    main()
