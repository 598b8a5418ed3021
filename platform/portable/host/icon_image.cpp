// icon_image.cpp -- .ico decoding for window icons
#include "platform/portable/host/icon_image.h"

#include <SDL.h>

#include <cstring>

namespace portable {

namespace {

// Turns an .ico file held in memory into 32-bit ARGB pixels and gives them to SDL as a window's
// icon. ApplyWindowIcon calls DecodeIcon, which picks one directory entry by score and passes that
// entry's bytes to DecodeImage. Numbers are put together byte by byte, low byte first, so neither
// alignment nor the host's byte order matters. If the picked image cannot be decoded, no other
// entry is tried and the window keeps the icon it had.
uint32_t Read32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Decodes one BMP-in-ICO image (header, colour table, XOR bits, AND mask, rows bottom up).
bool DecodeImage(const uint8_t* image, size_t size, IconPixels* out) {
    // The first word is the header's own size; a PNG image in the icon fails here, since its
    // signature is not 40.
    if (size < 40 || Read32(image) != 40) return false;
    const int32_t width = static_cast<int32_t>(Read32(image + 4));
    const int32_t height = static_cast<int32_t>(Read32(image + 8)) / 2;  // XOR and AND halves
    const uint16_t bits = Read16(image + 14);
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || (bits != 4 && bits != 8))
        return false;
    if (Read32(image + 16) != 0) return false;  // compressed images are not ours
    uint32_t colours = Read32(image + 32);
    // Zero stands for a full table: 16 colours at 4 bits, 256 at 8.
    if (colours == 0) colours = 1u << bits;
    if (colours > (1u << bits)) return false;
    // Rows are padded to 4 bytes: 20 pixels at 4 bits take 12 bytes, and their mask row takes 4.
    const size_t xorPitch = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t andPitch = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t tableAt = 40, xorAt = tableAt + colours * 4, andAt = xorAt + xorPitch * height;
    // The mask lies last, so this one test bounds the table and the colour rows as well.
    if (andAt + andPitch * height > size) return false;
    out->width = width;
    out->height = height;
    out->argb.assign(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* xorRow = image + xorAt + xorPitch * (height - 1 - y);
        const uint8_t* andRow = image + andAt + andPitch * (height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            // At 4 bits the high half of a byte is the left pixel.
            const uint32_t index = bits == 8 ? xorRow[x] : (xorRow[x / 2] >> (x % 2 ? 0 : 4)) & 15;
            // An index past the table would read pixel data as a colour; the pixel stays 0, fully
            // transparent.
            if (index >= colours) continue;
            const uint8_t* bgr = image + tableAt + index * 4;
            const bool transparent = (andRow[x / 8] >> (7 - x % 8)) & 1;
            out->argb[static_cast<size_t>(y) * width + x] =
                (transparent ? 0u : 0xFF000000u) | bgr[2] << 16 | bgr[1] << 8 | bgr[0];
        }
    }
    return true;
}

}  // namespace

bool DecodeIcon(const uint8_t* bytes, size_t size, IconPixels* out) {
    if (!bytes || size < 6 || Read16(bytes) != 0 || Read16(bytes + 2) != 1) return false;
    const uint16_t count = Read16(bytes + 4);
    if (size < 6 + static_cast<size_t>(count) * 16) return false;
    int32_t best = -1;
    uint32_t bestScore = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + 6 + i * 16;
        const uint32_t side = entry[0] ? entry[0] : 256;
        const uint32_t colourCount = entry[2] ? entry[2] : 256;
        // Size outweighs colours, which add at most 256: 32 pixels with 16 colours score 32784, 16
        // pixels with 256 colours 16640. A tie keeps the earlier entry.
        const uint32_t score = side * 1024 + colourCount;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best < 0) return false;
    const uint8_t* entry = bytes + 6 + best * 16;
    const uint32_t length = Read32(entry + 8), offset = Read32(entry + 12);
    // Testing the offset first keeps size - offset from wrapping.
    if (offset > size || length > size - offset) return false;
    return DecodeImage(bytes + offset, length, out);
}

void ApplyWindowIcon(SDL_Window* window, const uint8_t* bytes, size_t size) {
    IconPixels pixels;
    if (!window || !DecodeIcon(bytes, size, &pixels)) return;
    // The surface borrows the vector's memory, so pixels must outlive it; SDL_FreeSurface leaves
    // that memory alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.argb.data(), pixels.width, pixels.height, 32,
                                           pixels.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

}  // namespace portable
