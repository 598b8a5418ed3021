// render_main.cpp -- cinderwick-render: the real start-up and frame step, headless, saved
//
// Runs the program's own start-up and FrameStep on the portable layer without a screen,
// with a scripted calendar clock and scripted input, so that a picture is a pure function
// of the command line and can be saved, compared and hashed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/resource.h"
#include "display/display_surface.h"
#include "platform/platform.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/main/program_module.h"
#include "platform/whole_file.h"
#include "sim/state/clock.h"
#include "sim/frame/frame_step.h"
#include "sim/stages/round_pool.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "tools/render/render_input.h"
#include "tools/render/render_options.h"
#include "tools/render/render_output.h"
#include "tools/render/statistics_filter.h"

namespace {

// The scripted calendar clock: start-up reads startTime, the n-th frame startTime + floor(n F).
struct ScriptedClock {
    int64_t startTime = 0;
    double secondsPerFrame = 0.25;
    int32_t frame = -1;  // -1 during start-up
    uint32_t seed = 0;
    bool haveSeed = false;
} scripted;

int64_t ReadScriptedClock() {
    if (scripted.frame < 0) return scripted.startTime;
    // At most MAX_FRAMES * 3600 s (the options hold the span to MAX_CLOCK_SPAN): well
    // inside 64 bits. The program wraps its 32-bit calendar itself.
    const double elapsed =
        std::floor(static_cast<double>(scripted.frame) * scripted.secondsPerFrame);
    return scripted.startTime + static_cast<int64_t>(elapsed);
}

uint32_t ReadScriptedSeed() {
    return scripted.haveSeed ? scripted.seed : static_cast<uint32_t>(ReadScriptedClock());
}

void ApplySettings(const RenderOptions& o) {
    if (o.resolution >= 0) resolutionIndex = o.resolution;
    if (o.particles >= 0) particleCount = o.particles;
    if (o.scheme >= 0) colorScheme = o.scheme;
    if (o.perlin >= 0) perlinFire = o.perlin;
    if (o.gravity >= 0) gravityOn = o.gravity;
    if (o.follow >= 0) followLeader = o.follow;
    if (o.multi >= 0) multipleLeaders = o.multi;
    if (o.randomEvents >= 0) randomEvents = o.randomEvents;
}

// Handles whatever the layer has queued (activation, paint), as the main loop would.
void DrainMessages() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return;
        if (!IsDialogMessageA(controlDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// Copies the current frame out of the display surface, without padding.
bool GrabFrame(std::vector<uint8_t>& packed) {
    LockedBuffer buffer{};
    if (!screen.Lock(&buffer)) return false;
    const bool sized = buffer.width >= simWidth && buffer.height >= simHeight;
    if (sized) {
        packed.resize(static_cast<size_t>(simWidth) * simHeight);
        PackFrame(buffer.bits, buffer.pitch, simWidth, simHeight, packed.data());
    }
    screen.Unlock();
    return sized;
}

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "cinderwick-render: %s\n", message.c_str());
    return code;
}

// A standard descriptor that came closed is held by /dev/null opened for reading: no file
// of the run lands on it, and writing to it fails as writing to a closed one (EBADF).
void HoldClosedStandardDescriptors() {
    for (int d = 0; d <= 2; ++d) {
        if (fcntl(d, F_GETFD) >= 0 || errno != EBADF) continue;
        const int held = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (held >= 0 && held != d) {
            dup2(held, d);
            close(held);
        }
    }
}

// Flushes and closes standard output: false with the cause when any write to it failed.
bool CloseStandardOutput(std::string& error) {
    errno = 0;
    bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int cause = errno;
    if (std::fclose(stdout) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok)
        error =
            std::string("cannot write standard output: ") + std::strerror(cause != 0 ? cause : EIO);
    return ok;
}

// One output of the run: the option that names it and where its bytes go.
struct Output {
    const char* option;
    const std::string* path;
    WholeFile file;
};

int Render(int argc, char** argv) {
    HoldClosedStandardDescriptors();
    CatchEndingSignals();
    RenderOptions options;
    std::string error;
    if (!ParseRenderOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "cinderwick-render: %s\n%s", error.c_str(), RenderUsage());
        return 2;
    }
    if (options.help || options.version) {
        // --help wins when both are given: the usage names --version too.
        if (options.help) std::fputs(RenderUsage(), stdout);
        else std::fputs("cinderwick-render " CINDER_VERSION "\n", stdout);
        return CloseStandardOutput(error) ? 0 : Fail(error, 1);
    }
    // The statistics lines are the live program's report: a scripted run's times say
    // nothing about its picture.
    if (!options.stats) DropStatisticsFromStandardError();
    if (options.rawPath.empty() && options.pngPath.empty() && options.gifPath.empty() &&
        !options.hash && !options.stats)
        std::fprintf(
            stderr,
            "cinderwick-render: no output asked for (--raw, --png, --gif, --hash or --stats): "
            "the frames run and nothing is kept\n");

    // Every target is looked at before the first frame: one that may not be replaced whole,
    // or two names of one file, is a bad command line; one that cannot be written stops the
    // run at once.
    Output outputs[] = {{"--raw", &options.rawPath, {}},
                        {"--png", &options.pngPath, {}},
                        {"--gif", &options.gifPath, {}}};
    Output& raw = outputs[0];
    Output& png = outputs[1];
    Output& gifOut = outputs[2];
    for (Output& out : outputs)
        if (!out.path->empty() && !out.file.Examine(*out.path, Placing::Replace))
            return Fail(WriteFailure(out.file), out.file.Refused() ? 2 : 1);
    for (Output& a : outputs)
        for (Output& b : outputs)
            if (&a < &b && !a.path->empty() && !b.path->empty() && a.file.SameFileAs(b.file))
                return Fail(std::string(a.option) + " " + Quoted(*a.path) + " and " + b.option +
                                " " + Quoted(*b.path) + " lead to the same file",
                            2);
    for (Output& out : outputs)
        if (!out.path->empty() && !out.file.Open()) return Fail(WriteFailure(out.file), 1);

    SetCpuCap(options.cpu);
    if (options.threads > 0) SetRoundThreads(options.threads);
    if (!options.quiet)
        std::fprintf(stderr, "cinderwick-render: kernels: %s\n", KernelChoices().c_str());

    portable::UseHeadlessVideo();
    scripted.startTime = options.haveStartTime ? options.startTime : ReadCalendarTime();
    scripted.secondsPerFrame = options.secondsPerFrame;
    scripted.seed = options.seed;
    scripted.haveSeed = options.haveSeed;
    calendarClock = ReadScriptedClock;
    startupSeed = ReadScriptedSeed;
    ApplySettings(options);

    if (!StartProgram(portable::ProgramModule()))
        return Fail("start-up failed: no window or display mode", 1);
    if (!controlDialog) return Fail("start-up made no control dialog", 1);
    // A headless run is the active application, as a program in front would be.
    appActive = 1;

    GifWriter gif;
    if (gifOut.file.IsOpen() && !gif.Open(gifOut.file, simWidth, simHeight, error))
        return Fail(error, 1);
    // Each GIF frame lasts as long as the frames it stands for take at 64 frames a second.
    const int32_t delay = GifDelayFor(options.every);
    if (gif.IsOpen() && !options.quiet && delay == MAX_GIF_DELAY)
        std::fprintf(
            stderr,
            "cinderwick-render: each GIF frame lasts 655.35 s, the longest a GIF frame lasts\n");

    std::vector<uint8_t> packed;
    size_t nextInput = 0;
    int32_t lastProgress = -1;
    for (int32_t n = 0; n < options.frames; ++n) {
        DrainMessages();
        while (nextInput < options.input.size() && options.input[nextInput].frame <= n) {
            if (!ApplyScriptedInput(options.input[nextInput], error)) return Fail(error, 1);
            ++nextInput;
        }
        scripted.frame = n;
        FrameStep();
        if (gif.IsOpen() && n % options.every == 0) {
            if (!GrabFrame(packed))
                return Fail("frame " + std::to_string(n) + " could not be read back", 1);
            if (!gif.AddFrame(packed.data(), paletteTable, delay, error)) return Fail(error, 1);
        }
        const int32_t percent = static_cast<int32_t>(100LL * (n + 1) / options.frames);
        if (!options.quiet && options.frames >= 200 && percent / 10 != lastProgress) {
            lastProgress = percent / 10;
            std::fprintf(stderr, "cinderwick-render: frame %d of %d\n", n + 1, options.frames);
        }
    }
    if (nextInput < options.input.size())
        std::fprintf(stderr,
                     "cinderwick-render: %zu input item(s) after the last frame were not applied\n",
                     options.input.size() - nextInput);
    if (!gif.Close(error)) return Fail(error, 1);

    // Every output whole and on the disk, and the digests out, before any target is
    // replaced: a run that fails anywhere leaves every target as it was.
    if (!GrabFrame(packed)) return Fail("the final frame could not be read back", 1);
    if (raw.file.IsOpen() && !WriteRaw(raw.file, packed.data(), simWidth, simHeight, error))
        return Fail(error, 1);
    if (png.file.IsOpen() &&
        !WritePng(png.file, packed.data(), simWidth, simHeight, paletteTable, error))
        return Fail(error, 1);
    for (Output& out : outputs)
        if (out.file.IsOpen() && !out.file.Finish()) return Fail(WriteFailure(out.file), 1);
    if (options.hash) {
        std::printf("buffer_sha256 %s\n", Sha256Hex(packed.data(), packed.size()).c_str());
        std::printf("particles_sha256 %s\n", ParticleSha256Hex(particles, MAX_PARTICLES).c_str());
    }
    if (!CloseStandardOutput(error)) return Fail(error, 1);
    for (Output& out : outputs)
        if (!out.path->empty() && !out.file.Place()) return Fail(WriteFailure(out.file), 1);
    DestroyWindow(mainWindow);
    DrainMessages();
    return 0;
}

}  // namespace

// Memory that cannot be had and a worker thread that cannot start end the run with a
// message; the outputs' destructors leave every target as it was.
int main(int argc, char** argv) {
    try {
        return Render(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory", 1);
    } catch (const std::system_error& e) {
        return Fail(std::string("a worker thread could not start: ") + e.what(), 1);
    } catch (const std::exception& e) {
        return Fail(e.what(), 1);
    }
}
