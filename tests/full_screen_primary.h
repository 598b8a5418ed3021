// full_screen_primary.h -- an 8-bit full-screen primary for the present tests, and its picture
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

// A window at the exclusive level in an 8-bit mode, its primary and palette, and the
// picture (a byte a pixel) the test puts into the primary.
struct FullScreenPrimary {
    HWND window = nullptr;
    LPDIRECTDRAW directDraw = nullptr;
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWPALETTE palette = nullptr;
    PALETTEENTRY entries[256] = {};
    std::vector<uint8_t> picture;
    int width = 0, height = 0;
};

// Takes s->window into a width x height 8-bit mode with a primary and a palette of
// s->entries; the picture is all zeros.
inline void OpenFullScreen(FullScreenPrimary* s, int width, int height) {
    s->width = width;
    s->height = height;
    ASSERT_EQ(DirectDrawCreate(nullptr, &s->directDraw, nullptr), DD_OK);
    ASSERT_EQ(s->directDraw->SetCooperativeLevel(s->window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DD_OK);
    ASSERT_EQ(s->directDraw->SetDisplayMode(width, height, 8), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(DDSURFACEDESC);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(s->directDraw->CreateSurface(&desc, &s->primary, nullptr), DD_OK);
    ASSERT_EQ(s->directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, s->entries, &s->palette,
                                           nullptr),
              DD_OK);
    ASSERT_EQ(s->primary->SetPalette(s->palette), DD_OK);
    s->picture.assign(static_cast<size_t>(width) * height, 0);
}

// Gives back the palette, the primary, the mode and the exclusive level; keeps the window.
inline void CloseFullScreen(FullScreenPrimary* s) {
    s->palette->Release();
    s->primary->Release();
    s->directDraw->RestoreDisplayMode();
    s->directDraw->SetCooperativeLevel(s->window, DDSCL_NORMAL);
    s->directDraw->Release();
    const HWND window = s->window;
    *s = FullScreenPrimary();
    s->window = window;
}

// Writes the picture into the primary; the Unlock presents it.
inline void ShowPicture(FullScreenPrimary* s) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(DDSURFACEDESC);
    ASSERT_EQ(s->primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    auto* bits = static_cast<uint8_t*>(desc.lpSurface);
    for (int y = 0; y < s->height; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * desc.lPitch,
                    s->picture.data() + static_cast<size_t>(y) * s->width,
                    static_cast<size_t>(s->width));
    ASSERT_EQ(s->primary->Unlock(nullptr), DD_OK);
}

// What a display of w x h must show: the picture scaled to the nearest pixel as large as
// its shape allows, centred, black around it; one 0x00RRGGBB pixel a display pixel.
inline std::vector<uint32_t> ExpectedDisplay(const FullScreenPrimary& s, int64_t w, int64_t h) {
    int64_t pw = w, ph = w * s.height / s.width;
    if (ph > h) ph = h, pw = h * s.width / s.height;
    const int64_t px = (w - pw) / 2, py = (h - ph) / 2;
    std::vector<uint32_t> display(static_cast<size_t>(w * h), 0);
    for (int64_t y = py; y < py + ph; ++y)
        for (int64_t x = px; x < px + pw; ++x) {
            const int64_t sx = ((x - px) * 2 + 1) * s.width / (2 * pw);
            const int64_t sy = ((y - py) * 2 + 1) * s.height / (2 * ph);
            const PALETTEENTRY& e = s.entries[s.picture[static_cast<size_t>(sy * s.width + sx)]];
            display[static_cast<size_t>(y * w + x)] =
                (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
        }
    return display;
}

// The pixels of shown that differ from expected, the first three of them reported.
inline int CountWrongPixels(const std::vector<uint32_t>& shown,
                            const std::vector<uint32_t>& expected, int64_t w) {
    int wrong = 0;
    for (size_t i = 0; i < expected.size() && i < shown.size(); ++i)
        if (shown[i] != expected[i] && ++wrong <= 3)
            ADD_FAILURE() << "at " << static_cast<int64_t>(i) % w << ","
                          << static_cast<int64_t>(i) / w << ": " << std::hex << shown[i]
                          << " instead of " << expected[i];
    if (shown.size() != expected.size())
        ADD_FAILURE() << shown.size() << " pixels shown, " << expected.size() << " expected";
    return wrong;
}

}  // namespace testing_support
