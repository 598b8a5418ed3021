// icon_art.h -- the program's icon, drawn in code: a small flame in three images; theme PNGs
#pragma once

#include <cstdint>
#include <vector>

// One image of the icon group, as the generator lays it out.
struct IconImageFormat {
    int size;      // width and height in pixels
    int bitCount;  // 4 (16 colours) or 8 (256 colours)
};

// The images in the order the icon file holds them.
constexpr IconImageFormat PROGRAM_ICON_IMAGES[] = {{32, 4}, {16, 4}, {32, 8}};

// The complete .ico file: icon directory, then each image as a bottom-up BITMAPINFOHEADER
// bitmap of twice its height (colour table, XOR pixels, 1-bit AND mask). tools/make_icon
// writes it to app/cinderwick.ico; a test checks the committed file still matches.
std::vector<uint8_t> BuildProgramIcon();

// The sizes of the icon in the desktop's hicolor theme, one PNG each, which `make install`
// puts in share/icons/hicolor/NxN/apps/cinderwick.png.
constexpr int THEME_ICON_SIZES[] = {16, 32, 48, 256};

// The flame drawn at size x size for the theme: 4 bytes (red, green, blue, alpha) a pixel,
// rows top-down. The colours of the 256-colour image, opaque where it is lit; elsewhere
// all four bytes are 0, where the .ico's mask lets the desktop through.
std::vector<uint8_t> BuildThemeIcon(int size);
