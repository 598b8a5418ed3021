// palette.cpp -- colour scheme ramps and the edge-shade table
#include "support/palette.h"

#include "display/display_surface.h"
#include "sim/state/state.h"

const char colorSchemeNames[COLOR_SCHEME_COUNT][100] = {
    "Fiery Orange",
    "Skyish Teal",
    "Barney Purple",
};

namespace {

void SetEntry(int32_t index, int32_t red, int32_t green, int32_t blue) {
    paletteTable[index][0] = static_cast<uint8_t>(red);
    paletteTable[index][1] = static_cast<uint8_t>(green);
    paletteTable[index][2] = static_cast<uint8_t>(blue);
}

}  // namespace

void BuildPalette(int32_t scheme) {
    // Each scheme is two linear ramps: a dark one up to entry 127, a bright one from 128.
    switch (scheme) {
    case 0:
        for (int32_t i = 0; i < 128; ++i) SetEntry(i, 2 * i, i, 0);
        for (int32_t j = 128; j < 256; ++j) SetEntry(j, 255, j, 0);
        break;
    case 1:
        for (int32_t i = 0; i < 128; ++i) SetEntry(i, 0, i, 2 * i);
        for (int32_t j = 128; j < 256; ++j) SetEntry(j, 0, j, 255);
        break;
    case 2:
        for (int32_t i = 0; i < 128; ++i) SetEntry(i, i, 0, i);
        for (int32_t j = 128; j < 256; ++j) SetEntry(j, j, j - 128, j);
        break;
    default: break;
    }
    // An unknown scheme leaves the table as it was, and it is handed over all the same.
    screen.SetPalette(&paletteTable[0][0]);
    screen.RealizePalette();
}

void BuildEdgeShades() {
    for (int32_t c = 0; c < 256; ++c) {
        const int32_t band = c & 192;
        const int32_t low = c & 63;
        // The AND (not a sum) is what gives the shades their uneven steps within a band.
        const int32_t k = static_cast<int32_t>(low * 0.6666666666666666);
        edgeShade[c] = static_cast<uint8_t>(band | (k & low));
    }
}
