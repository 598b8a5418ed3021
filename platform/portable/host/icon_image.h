// icon_image.h -- pictures for window icons, decoded from the program's icon resources
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace portable {

// One decoded icon image: 0xAARRGGBB pixels, top row first.
struct IconPixels {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// Picks the largest, most colourful image of an .ico file (as a window's title bar would)
// and decodes it: BMP images of 4 or 8 bits with their AND mask. False for anything it
// cannot read; a damaged file is never read past its end.
bool DecodeIcon(const uint8_t* bytes, size_t size, IconPixels* out);

// Shows an .ico file (an icon resource's bytes) on an SDL window; does nothing with one it
// cannot decode.
void ApplyWindowIcon(SDL_Window* window, const uint8_t* bytes, size_t size);

}  // namespace portable
