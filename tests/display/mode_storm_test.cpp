// mode_storm_test.cpp -- storms of mode changes leave nothing behind
//
// Random sequences of what a user and the display do to the program: windowed and
// full-screen modes of every size, sizes the display refuses, surfaces lost (the layer's
// hook) in the middle of frames, frames drawn and presented, palettes set. Each sequence
// runs once through the display surface, as the program uses it, and once against
// DirectDraw directly, with references taken and given back. After each, the live objects
// of every kind are back at their baseline, and every object's last Release answers 0.
// The seed of a failing sequence is printed; CINDER_STORM_SEED=N runs that one first.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "tests/portable_test_support.h"

using namespace testing_support;

namespace {

constexpr int32_t SEQUENCES = 500;
constexpr int32_t MOST_STEPS = 16;
// One sequence in this many draws its frames for real; the rest discard the pixels, which
// keeps the run short: what is counted here does not depend on the pixels.
constexpr int32_t PIXELS_EVERY = 10;

// What the storms did, reported at the end so that a storm that stopped doing anything
// shows (and is caught: each kind must have happened).
struct StormCounts {
    int32_t modes = 0, fullScreenModes = 0, refused = 0, losses = 0, presents = 0, surfaces = 0;
};
StormCounts counts;

struct Size {
    int32_t width, height;
};
// The program's resolutions, and sizes no display has.
const Size SIZES[] = {{320, 240},   {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024},
                      {1600, 1200}, {1, 1},     {17, 9},    {333, 201},  {4000, 3000}};

bool SameCounts(const portable::LiveObjects& a, const portable::LiveObjects& b) {
    return a.windows == b.windows && a.deviceContexts == b.deviceContexts &&
           a.bitmaps == b.bitmaps && a.palettes == b.palettes && a.directDraws == b.directDraws &&
           a.surfaces == b.surfaces && a.directDrawPalettes == b.directDrawPalettes;
}

std::string Describe(const portable::LiveObjects& c) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "windows %d, DCs %d, sections %d, palettes %d, DirectDraws %d, surfaces %d, "
                  "DirectDraw palettes %d",
                  c.windows, c.deviceContexts, c.bitmaps, c.palettes, c.directDraws, c.surfaces,
                  c.directDrawPalettes);
    return text;
}

uint32_t FirstSeed() {
    const char* text = std::getenv("CINDER_STORM_SEED");
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 1;
}

class ModeStorm : public ::testing::Test {
protected:
    void SetUp() override {
        StartHeadless();
        portable::ClearRefusedModes();
        DrainMessages();
        baseline = portable::CountLiveObjects();
        for (int i = 0; i < 256; ++i) {
            colours[i][0] = static_cast<uint8_t>(i);
            colours[i][1] = static_cast<uint8_t>(i * 3);
            colours[i][2] = static_cast<uint8_t>(255 - i);
            colours[i][3] = 0;
        }
    }
    void TearDown() override {
        portable::ClearRefusedModes();
        portable::DiscardWindowPixels(false);
    }

    // Back at the baseline once the sequence's messages are handled.
    void ExpectBaseline(uint32_t seed) {
        DrainMessages();
        const portable::LiveObjects now = portable::CountLiveObjects();
        EXPECT_TRUE(SameCounts(now, baseline))
            << "seed " << seed << " (CINDER_STORM_SEED=" << seed << "): " << Describe(now)
            << " against " << Describe(baseline);
    }

    void RefuseSome(std::mt19937& random) {
        portable::ClearRefusedModes();
        for (uint32_t n = random() % 3; n > 0; --n) {
            const Size& s = SIZES[random() % std::size(SIZES)];
            portable::RefuseDisplayMode(s.width, s.height);
        }
    }

    // Every kind of event happened in the storm; the figures go to the output.
    static void ExpectStormed(const char* what, bool direct) {
        std::printf(
            "%s: %d sequences, %d windowed and %d full-screen modes set, %d refused, %d losses, "
            "%d presents, %d surfaces made\n",
            what, SEQUENCES, counts.modes, counts.fullScreenModes, counts.refused, counts.losses,
            counts.presents, counts.surfaces);
        EXPECT_GT(counts.fullScreenModes, 0);
        EXPECT_GT(counts.refused, 0);
        EXPECT_GT(counts.losses, 0);
        EXPECT_GT(direct ? counts.surfaces : counts.modes, 0);
        counts = StormCounts{};
    }

    portable::LiveObjects baseline{};
    uint8_t colours[256][4];
};

// One step of the program's own use of the display.
void DisplayStep(DisplaySurface& surface, std::mt19937& random, uint8_t (*colours)[4],
                 bool* modeSet, uint32_t seed) {
    switch (random() % 8) {
    case 0:
    case 1: {
        const Size& s = SIZES[random() % std::size(SIZES)];
        const int32_t full = static_cast<int32_t>(random() % 2);
        *modeSet = surface.SetMode(s.width, s.height, 8, full) == 1;
        ++(*modeSet ? full ? counts.fullScreenModes : counts.modes : counts.refused);
        if (*modeSet) surface.SetPalette(&colours[0][0]);
        break;
    }
    case 2: {
        LockedBuffer buffer{};
        if (surface.Lock(&buffer) == 1) {
            for (int32_t y = 0; y < buffer.height; y += 7)
                buffer.bits[y * buffer.pitch + y % buffer.width] = 200;
            EXPECT_EQ(surface.Unlock(), 1) << "seed " << seed;
        }
        EXPECT_EQ(surface.LockCount(), 0) << "seed " << seed;
        break;
    }
    case 3:
    case 4:
        // A present after a loss reports it once and restores the surfaces.
        ++counts.presents;
        if (surface.Present(static_cast<int32_t>(random() % 2)) == 0 && *modeSet &&
            surface.IsFullScreen() && surface.HasFullScreenSurfaces()) {
            EXPECT_EQ(surface.Present(1), 1) << "seed " << seed << ": the surfaces stayed lost";
        }
        break;
    case 5:
        portable::LoseSurfaces();
        ++counts.losses;
        break;
    case 6:
        colours[random() % 256][0] ^= 0x40;
        surface.SetPalette(random() % 4 ? &colours[0][0] : nullptr);
        break;
    default: {
        const Size& s = SIZES[random() % 7];
        surface.FitWindow(s.width, s.height);
        DrainMessages();
        break;
    }
    }
}

TEST_F(ModeStorm, TheDisplaySurfaceLeavesNothingBehind) {
    const uint32_t first = FirstSeed();
    for (int32_t n = 0; n < SEQUENCES; ++n) {
        const uint32_t seed = first + static_cast<uint32_t>(n);
        std::mt19937 random(seed);
        portable::DiscardWindowPixels(seed % PIXELS_EVERY != 0);
        RefuseSome(random);
        {
            DisplaySurface surface;
            HWND window = nullptr;
            ASSERT_EQ(
                surface.Create(640, 480, "CinderwickStormTest", nullptr, &window, RecordingProc, 0),
                1)
                << "seed " << seed;
            bool modeSet = false;
            const int32_t cursor = portable::CursorCount();
            for (uint32_t steps = 1 + random() % MOST_STEPS; steps > 0; --steps) {
                if (random() % 6 == 0) RefuseSome(random);
                DisplayStep(surface, random, colours, &modeSet, seed);
            }
            surface.Destroy();
            EXPECT_EQ(portable::CursorCount(), cursor)
                << "seed " << seed << ": the cursor was not given back";
            DestroyWindow(window);
        }
        ExpectBaseline(seed);
        if (HasFailure()) return;
        ReceivedMessages().clear();
    }
    ExpectStormed("through the display surface", false);
}

// The objects a direct sequence holds, and the references it holds on each.
struct Held {
    LPDIRECTDRAW directDraw = nullptr;
    int32_t directDrawRefs = 0;
    std::vector<std::pair<LPDIRECTDRAWSURFACE, int32_t>> surfaces;
    std::vector<std::pair<LPDIRECTDRAWPALETTE, int32_t>> palettes;
};

void DirectStep(HWND window, Held& held, std::mt19937& random, uint32_t seed) {
    LPDIRECTDRAW dd = held.directDraw;
    switch (random() % 10) {
    case 0: {
        const Size& s = SIZES[random() % std::size(SIZES)];
        dd->SetCooperativeLevel(window,
                                random() % 4 ? DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN : DDSCL_NORMAL);
        const bool set = dd->SetDisplayMode(static_cast<DWORD>(s.width),
                                            static_cast<DWORD>(s.height), 8) == DD_OK;
        ++(set ? counts.fullScreenModes : counts.refused);
        break;
    }
    case 1: dd->RestoreDisplayMode(); break;
    case 2: {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(DDSURFACEDESC);
        if (random() % 2) {
            desc.dwFlags = DDSD_CAPS;
            desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        } else {
            const Size& s = SIZES[random() % 7];
            desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
            desc.dwWidth = static_cast<DWORD>(s.width);
            desc.dwHeight = static_cast<DWORD>(s.height);
            desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
            desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
            desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
            desc.ddpfPixelFormat.dwRGBBitCount = 8;
        }
        LPDIRECTDRAWSURFACE surface = nullptr;
        if (dd->CreateSurface(&desc, &surface, nullptr) == DD_OK) {
            held.surfaces.push_back({surface, 1});
            ++counts.surfaces;
        }
        break;
    }
    case 3: {
        PALETTEENTRY entries[256] = {};
        entries[random() % 256].peRed = 255;
        LPDIRECTDRAWPALETTE palette = nullptr;
        if (dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr) == DD_OK)
            held.palettes.push_back({palette, 1});
        break;
    }
    case 4:
        if (!held.surfaces.empty()) {
            LPDIRECTDRAWSURFACE surface = held.surfaces[random() % held.surfaces.size()].first;
            surface->SetPalette(held.palettes.empty() || random() % 4 == 0
                                    ? nullptr
                                    : held.palettes[random() % held.palettes.size()].first);
        }
        break;
    case 5:
        if (held.surfaces.size() >= 2) {
            LPDIRECTDRAWSURFACE to = held.surfaces[random() % held.surfaces.size()].first;
            LPDIRECTDRAWSURFACE from = held.surfaces[random() % held.surfaces.size()].first;
            if (to->Blt(nullptr, from, nullptr, DDBLT_WAIT, nullptr) == DDERR_SURFACELOST) {
                to->Restore();
                from->Restore();
            }
        }
        break;
    case 6:
        if (!held.surfaces.empty()) {
            LPDIRECTDRAWSURFACE surface = held.surfaces[random() % held.surfaces.size()].first;
            DDSURFACEDESC desc{};
            desc.dwSize = sizeof(DDSURFACEDESC);
            const HRESULT locked = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
            if (locked == DD_OK) {
                static_cast<uint8_t*>(desc.lpSurface)[0] = 7;
                EXPECT_EQ(surface->Unlock(nullptr), DD_OK) << "seed " << seed;
            } else if (locked == DDERR_SURFACELOST) {
                // Back, unless it is a primary of a mode that has gone since.
                const HRESULT restored = surface->Restore();
                EXPECT_TRUE(restored == DD_OK || restored == DDERR_WRONGMODE) << "seed " << seed;
            }
        }
        break;
    case 7:
        portable::LoseSurfaces();
        ++counts.losses;
        break;
    case 8: {  // a reference more on something held, given back later
        const uint32_t pick = random() % 3;
        if (pick == 0) {
            EXPECT_EQ(dd->AddRef(), static_cast<ULONG>(++held.directDrawRefs)) << "seed " << seed;
        } else if (pick == 1 && !held.surfaces.empty()) {
            auto& s = held.surfaces[random() % held.surfaces.size()];
            EXPECT_EQ(s.first->AddRef(), static_cast<ULONG>(++s.second)) << "seed " << seed;
        } else if (!held.palettes.empty()) {
            auto& p = held.palettes[random() % held.palettes.size()];
            p.second++;
            p.first->AddRef();
        }
        break;
    }
    default:  // a surface given back altogether
        if (!held.surfaces.empty()) {
            const size_t i = random() % held.surfaces.size();
            auto [surface, refs] = held.surfaces[i];
            for (; refs > 1; --refs) EXPECT_GT(surface->Release(), 0u) << "seed " << seed;
            EXPECT_EQ(surface->Release(), 0u) << "seed " << seed << ": a surface's last Release";
            held.surfaces.erase(held.surfaces.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
    }
}

TEST_F(ModeStorm, DirectDrawUsedDirectlyLeavesNothingBehind) {
    const uint32_t first = FirstSeed();
    for (int32_t n = 0; n < SEQUENCES; ++n) {
        const uint32_t seed = first + static_cast<uint32_t>(n);
        std::mt19937 random(seed);
        portable::DiscardWindowPixels(seed % PIXELS_EVERY != 0);
        RefuseSome(random);
        HWND window = MakeTestWindow(320, 240);
        ASSERT_NE(window, nullptr) << "seed " << seed;
        const int32_t cursor = portable::CursorCount();
        Held held;
        ASSERT_EQ(DirectDrawCreate(nullptr, &held.directDraw, nullptr), DD_OK) << "seed " << seed;
        held.directDrawRefs = 1;
        for (uint32_t steps = 1 + random() % MOST_STEPS; steps > 0; --steps) {
            if (random() % 6 == 0) RefuseSome(random);
            DirectStep(window, held, random, seed);
        }
        // Everything given back: the surfaces and palettes first or, now and then, the
        // DirectDraw object first, which ends what it made.
        const bool ownerFirst = random() % 4 == 0;
        auto releaseOwner = [&] {
            for (; held.directDrawRefs > 1; --held.directDrawRefs)
                EXPECT_GT(held.directDraw->Release(), 0u) << "seed " << seed;
            EXPECT_EQ(held.directDraw->Release(), 0u)
                << "seed " << seed << ": the DirectDraw object's last Release";
        };
        if (ownerFirst) {
            releaseOwner();  // its surfaces and palettes are gone with it; their handles too
        } else {
            for (auto& [surface, refs] : held.surfaces) {
                for (; refs > 1; --refs) EXPECT_GT(surface->Release(), 0u) << "seed " << seed;
                EXPECT_EQ(surface->Release(), 0u)
                    << "seed " << seed << ": a surface's last Release";
            }
            // The surfaces that held a palette have gone; the test's own references remain.
            for (auto& [palette, refs] : held.palettes) {
                for (; refs > 1; --refs) EXPECT_GT(palette->Release(), 0u) << "seed " << seed;
                EXPECT_EQ(palette->Release(), 0u)
                    << "seed " << seed << ": a palette's last Release";
            }
            releaseOwner();
        }
        EXPECT_EQ(portable::CursorCount(), cursor)
            << "seed " << seed << ": the cursor was not given back";
        DestroyWindow(window);
        ExpectBaseline(seed);
        if (HasFailure()) return;
        ReceivedMessages().clear();
    }
    ExpectStormed("DirectDraw directly", true);
}

}  // namespace
