// picture_decode_stb.cpp -- the picture tests' PNG reader for the Windows build: stb_image
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "tests/picture_decode.h"

bool DecodePng(const std::string& path, DecodedPicture* out, std::string* why) {
    int width = 0, height = 0, channels = 0;
    // The final 3 makes stb_image deliver RGB whatever the file holds; channels receives the
    // file's own count and goes unused.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!pixels) {
        *why = stbi_failure_reason();
        return false;
    }
    out->width = width;
    out->height = height;
    // The pixels are copied before stbi_image_free releases them; size_t factors keep the product
    // from overflowing int.
    out->rgb.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    stbi_image_free(pixels);
    return true;
}
