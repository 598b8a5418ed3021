// icon_art.cpp -- draws the flame of the program's icon, packed as an .ico or as theme pixels
#include "tools/icon/icon_art.h"

#include <cmath>

namespace {

// The 16 colours of the classic VGA palette, as red, green, blue.
constexpr uint8_t VGA_COLORS[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xc0, 0xc0, 0xc0},
    {0x80, 0x80, 0x80}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
    {0x00, 0x00, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff},
};
constexpr int VGA_DARK_RED = 1, VGA_RED = 9, VGA_YELLOW = 11, VGA_WHITE = 15;

constexpr double PI = 3.14159265358979323846;

// Heat of the flame at a point of the unit square (x to the right, y downwards): a round
// base narrowing to a tip that sways to one side; 0 outside, up to 1 in the core.
double FlameHeat(double x, double y) {
    const double baseY = 0.66, radius = 0.29, tipY = 0.05;
    if (y < tipY || y > baseY + radius) return 0.0;
    double halfWidth;
    if (y >= baseY) {
        halfWidth = std::sqrt(radius * radius - (y - baseY) * (y - baseY));
    } else {
        halfWidth = radius * std::pow((y - tipY) / (baseY - tipY), 1.4);
    }
    const double centre = 0.5 + 0.07 * std::sin((baseY - y) * 6.0) * (baseY - y);
    if (halfWidth <= 0.0) return 0.0;
    const double across = std::fabs(x - centre) / halfWidth;
    if (across >= 1.0) return 0.0;
    const double rise = (y - tipY) / (baseY + radius - tipY);  // 0 at the tip, 1 at the bottom
    const double heat = (1.0 - across * across) * (0.35 + 0.65 * std::sin(rise * PI * 0.62));
    return heat < 0.0 ? 0.0 : (heat > 1.0 ? 1.0 : heat);
}

// Mean heat of a pixel, from 4 × 4 samples, so that the small image keeps the shape.
double PixelHeat(int px, int py, int size) {
    double sum = 0.0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            sum += FlameHeat((px + (sx + 0.5) / 4.0) / size, (py + (sy + 0.5) / 4.0) / size);
        }
    }
    return sum / 16.0;
}

// Palette index of a heat value; 0 is the transparent background in both palettes.
int ColorIndex(double heat, int bitCount) {
    if (heat <= 0.04) return 0;
    if (bitCount == 8) {
        const int index = 1 + static_cast<int>(heat * 254.0);
        return index > 255 ? 255 : index;
    }
    if (heat < 0.25) return VGA_DARK_RED;
    if (heat < 0.5) return VGA_RED;
    if (heat < 0.85) return VGA_YELLOW;
    return VGA_WHITE;
}

// The 256-colour ramp: black through red, orange and yellow to white.
void FireColor(int index, uint8_t rgb[3]) {
    const int level = index * 3;
    const int channel[3] = {level, level - 255, level - 510};
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<uint8_t>(channel[i] < 0 ? 0 : (channel[i] > 255 ? 255 : channel[i]));
}

void PutWord(std::vector<uint8_t>* out, uint32_t value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}
void PutDword(std::vector<uint8_t>* out, uint32_t value) {
    PutWord(out, value & 0xffff);
    PutWord(out, value >> 16);
}

int RowBytes(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

std::vector<uint8_t> BuildImage(const IconImageFormat& format) {
    const int size = format.size;
    const int colors = 1 << format.bitCount;
    const int xorRow = RowBytes(size, format.bitCount);
    const int andRow = RowBytes(size, 1);
    std::vector<uint8_t> image;
    PutDword(&image, 40);        // biSize
    PutDword(&image, size);      // biWidth
    PutDword(&image, size * 2);  // biHeight: the XOR bitmap and the AND mask
    PutWord(&image, 1);          // biPlanes
    PutWord(&image, format.bitCount);
    PutDword(&image, 0);  // biCompression: BI_RGB
    PutDword(&image, static_cast<uint32_t>((xorRow + andRow) * size));
    PutDword(&image, 0);
    PutDword(&image, 0);
    PutDword(&image, 0);  // biClrUsed: the full table
    PutDword(&image, 0);
    for (int i = 0; i < colors; ++i) {
        uint8_t rgb[3];
        if (format.bitCount == 8) {
            FireColor(i, rgb);
        } else {
            for (int c = 0; c < 3; ++c) rgb[c] = VGA_COLORS[i][c];
        }
        image.push_back(rgb[2]);  // RGBQUAD: blue, green, red, reserved
        image.push_back(rgb[1]);
        image.push_back(rgb[0]);
        image.push_back(0);
    }
    std::vector<int> indices(static_cast<size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            indices[y * size + x] = ColorIndex(PixelHeat(x, y, size), format.bitCount);
    }
    for (int row = size - 1; row >= 0; --row) {  // bitmaps are stored bottom-up
        std::vector<uint8_t> bytes(static_cast<size_t>(xorRow), 0);
        for (int x = 0; x < size; ++x) {
            const int index = indices[row * size + x];
            if (format.bitCount == 8) bytes[x] = static_cast<uint8_t>(index);
            else bytes[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    for (int row = size - 1; row >= 0; --row) {  // AND mask: 1 where the desktop shows through
        std::vector<uint8_t> bytes(static_cast<size_t>(andRow), 0);
        for (int x = 0; x < size; ++x) {
            if (indices[row * size + x] == 0) bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    return image;
}

}  // namespace

std::vector<uint8_t> BuildProgramIcon() {
    constexpr int IMAGE_COUNT = sizeof PROGRAM_ICON_IMAGES / sizeof PROGRAM_ICON_IMAGES[0];
    std::vector<std::vector<uint8_t>> images;
    for (const IconImageFormat& format : PROGRAM_ICON_IMAGES) images.push_back(BuildImage(format));

    std::vector<uint8_t> file;
    PutWord(&file, 0);  // reserved
    PutWord(&file, 1);  // type: icon
    PutWord(&file, IMAGE_COUNT);
    uint32_t offset = 6 + 16 * IMAGE_COUNT;
    for (int i = 0; i < IMAGE_COUNT; ++i) {
        const IconImageFormat& format = PROGRAM_ICON_IMAGES[i];
        file.push_back(static_cast<uint8_t>(format.size));
        file.push_back(static_cast<uint8_t>(format.size));
        file.push_back(static_cast<uint8_t>(format.bitCount == 4 ? 16 : 0));  // 0 means 256 or more
        file.push_back(0);
        PutWord(&file, 1);  // planes
        PutWord(&file, format.bitCount);
        PutDword(&file, static_cast<uint32_t>(images[i].size()));
        PutDword(&file, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::vector<uint8_t>& image : images)
        file.insert(file.end(), image.begin(), image.end());
    return file;
}

std::vector<uint8_t> BuildThemeIcon(int size) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int index = ColorIndex(PixelHeat(x, y, size), 8);
            if (index == 0) continue;
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            FireColor(index, pixel);
            pixel[3] = 255;
        }
    }
    return pixels;
}
