#!/usr/bin/python3
# page_frame.py -- the page in headless Chromium at 1600 x 1200 with 10000 particles: its frame, its pace, its size
#
# Usage: page_frame.py TEST_PAGE_FOLDER NATIVE_RENDER PAGE_FOLDER [OUT_FILE]
# The page's test build runs free at 1600 x 1200 with 10000 particles; it times each frame's
# work in the page (from waking out of the main loop's sleep to the next sleep: FrameStep and
# the present) and when each frame ends. Three figures, with their targets:
#   - the page's frame (median) against the native renderer's frame of the same settings on
#     one thread at sse2 (the difference of two runs over the frames between): at most 2;
#   - the frames the page draws a second against the program's pace of 64: at least 0.95;
#   - the page as served (PAGE_FOLDER, every file), compressed with gzip -9: at most 250 KB.
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "platform", "portable", "canvas", "page"))
from devtools import DevTools, fail, serve, wait_for  # noqa: E402

RESOLUTION, PARTICLES, SEED = 6, 10000, 11  # row 6: 1600 x 1200
WARM_FRAMES, TIMED_FRAMES = 64, 640  # one second to settle, then ten at the program's pace
PACE = 64.0
REPEATS = 3


def native_frame_ms(render):
    """The native renderer's frame, ms: two runs of N and 4 N frames, over the 3 N between."""
    settings = ["--quiet", "--hash", "--cpu", "sse2", "--threads", "1", "--seed", str(SEED),
                "--resolution", str(RESOLUTION), "--particles", str(PARTICLES)]
    frames, figures = 100, []
    for _ in range(REPEATS):
        times = []
        for count in (frames, 4 * frames):
            start = time.monotonic()
            subprocess.run([render] + settings + ["--frames", str(count)], check=True,
                           stdout=subprocess.DEVNULL)
            times.append(time.monotonic() - start)
        figures.append((times[1] - times[0]) * 1000 / (3 * frames))
    return statistics.median(figures)


def page_figures(folder):
    """The page's median frame (ms) and the frames it drew a second, running free."""
    out = tempfile.mkdtemp(prefix="page-bench-")
    server = serve(folder)
    tools = DevTools("http://127.0.0.1:%d/index.html" % server.server_address[1], out,
                     window="1700,1350")
    try:
        wait_for("the test hook", lambda: tools.value("typeof cinderwickTest === 'object'"))
        tools.value("cinderwickTest.allow(1e9)")
        tools.value("cinderwickTest.run(%d, 1000000, 0.25, %d, %d, true)"
                    % (SEED, RESOLUTION, PARTICLES))
        total = WARM_FRAMES + TIMED_FRAMES
        wait_for("%d frames" % total, lambda: tools.value("cinderwickTest.frames") >= total,
                 seconds=120)
        work = tools.value("cinderwickTest.frameMs.slice(%d, %d)" % (WARM_FRAMES, total))
        ends = tools.value("cinderwickTest.frameEnds.slice(%d, %d)" % (WARM_FRAMES, total))
        size = tools.value("[document.querySelector('#cw-desktop canvas').width,"
                           " document.querySelector('#cw-desktop canvas').height]")
    finally:
        tools.close()
        server.shutdown()
        shutil.rmtree(out, ignore_errors=True)
    if size != [1600, 1200]:
        fail("the page drew %r, not 1600 x 1200" % size)
    rate = (len(ends) - 1) * 1000.0 / (ends[-1] - ends[0])
    return statistics.median(work), rate


def served_bytes(folder):
    """Every file of the page as it is and compressed with gzip -9."""
    plain = packed = 0
    for name in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, name), "rb").read()
        plain += len(data)
        packed += len(gzip.compress(data, 9))
    return plain, packed


def main():
    if len(sys.argv) not in (4, 5):
        fail("usage: page_frame.py TEST_PAGE_FOLDER NATIVE_RENDER PAGE_FOLDER [OUT_FILE]")
    test_page, render, page = sys.argv[1:4]
    native = native_frame_ms(render)
    frame, rate = page_figures(test_page)
    plain, packed = served_bytes(page)
    met = lambda ok: "met" if ok else "NOT MET"
    lines = [
        "The page in headless Chromium at 1600 x 1200 with %d particles (one thread)" % PARTICLES,
        "page frame %.2f ms (median of %d), native renderer %.2f ms (sse2, one thread): "
        "%.2f (target <= 2: %s)" % (frame, TIMED_FRAMES, native, frame / native,
                                    met(frame / native <= 2)),
        "frames a second %.2f against the pace of %d: %.3f (target >= 0.95: %s)"
        % (rate, PACE, rate / PACE, met(rate / PACE >= 0.95)),
        "the page as served %d bytes, %d gzipped (target <= 250 KB: %s)"
        % (plain, packed, met(packed <= 250 * 1024)),
    ]
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    if len(sys.argv) == 5:
        open(sys.argv[4], "w").write(text)


if __name__ == "__main__":
    main()
