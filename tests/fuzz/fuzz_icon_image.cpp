// fuzz_icon_image.cpp -- the portable layer's .ico reader, which decodes the window icon
#include "platform/portable/host/icon_image.h"
#include "tests/fuzz/fuzz_targets.h"

int FuzzIconImage(const uint8_t* data, size_t size) {
    portable::IconPixels pixels;
    if (!portable::DecodeIcon(data, size, &pixels)) {
        FUZZ_CHECK(pixels.width == 0 && pixels.height == 0 && pixels.argb.empty());
        return 0;
    }
    // The sizes a directory entry can say; every pixel opaque or clear, nothing between.
    FUZZ_CHECK(pixels.width >= 1 && pixels.width <= 256 && pixels.height >= 1 &&
               pixels.height <= 256);
    FUZZ_CHECK(pixels.argb.size() == static_cast<size_t>(pixels.width) * pixels.height);
    for (const uint32_t pixel : pixels.argb) FUZZ_CHECK(pixel >> 24 == 0 || pixel >> 24 == 0xFF);
    // Decoding is a function of the bytes.
    portable::IconPixels again;
    FUZZ_CHECK(portable::DecodeIcon(data, size, &again) && again.argb == pixels.argb);
    return 0;
}
