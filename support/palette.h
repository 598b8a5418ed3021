// palette.h -- the three colour schemes and the shades drawn beside particle trails
#pragma once

#include <cstdint>

constexpr int32_t COLOR_SCHEME_COUNT = 3;

// Scheme names in scheme order; the control dialog lists them so that the selected
// position is the scheme number.
extern const char colorSchemeNames[COLOR_SCHEME_COUNT][100];

// Fills red, green and blue of all 256 paletteTable entries for scheme 0, 1 or 2; any
// other number writes nothing and the table keeps its contents. The fourth byte of each
// entry is never written. Called at start-up and when the dialog picks another scheme.
void BuildPalette(int32_t scheme);

// Fills edgeShade: for each colour, the darker colour of its own 64-value band drawn on
// both sides of a trail. Called once at start-up, after the first BuildPalette.
void BuildEdgeShades();
