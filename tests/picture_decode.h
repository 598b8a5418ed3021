// picture_decode.h -- reads a PNG back for the picture tests: libpng on Linux, stb_image under Wine
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decoded image: 3 bytes (red, green, blue) a pixel, rows packed.
struct DecodedPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

// Decodes the PNG file at path into 8-bit RGB; false (and a reason in *why) when it is no
// PNG the decoder reads.
bool DecodePng(const std::string& path, DecodedPicture* out, std::string* why);
