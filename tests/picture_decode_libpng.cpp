// picture_decode_libpng.cpp -- the picture tests' PNG reader on Linux: libpng, not the encoder
#include <png.h>

#include "tests/picture_decode.h"

// Reads in libpng's two steps: the begin call parses the header, and the finish call decodes into
// a buffer the caller has sized.
bool DecodePng(const std::string& path, DecodedPicture* out, std::string* why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out->width = static_cast<int32_t>(image.width);
    out->height = static_cast<int32_t>(image.height);
    // PNG_IMAGE_SIZE depends on the format, so that is set first: 4 x 2 pixels of RGB take 24
    // bytes.
    out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
        *why = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}
