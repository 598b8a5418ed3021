// render_codecs.cpp -- PNG (libpng), GIF (giflib) and SHA-256 (libmd) for the native renderer
#include <gif_lib.h>
#include <png.h>
#include <sha2.h>

#include <cstring>
#include <vector>

#include "tools/render/render_options.h"
#include "tools/render/render_output.h"

// `packed` holds one palette index per pixel, width * height of them, row by row without padding.
// The fourth byte of a palette entry is not used.
bool WritePng(WholeFile& file, const uint8_t* packed, int32_t width, int32_t height,
              const uint8_t palette[256][4], std::string& error) {
    // The cast comes first so that the whole product is computed in size_t rather than in 32 bits.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        std::memcpy(&rgb[i * 3], palette[packed[i]], 3);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Encoded in memory and written by the caller's file: libpng's own file writer removes
    // its target when a write fails, whatever was there before.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> encoded;
    // With no buffer given, this call only stores the number of bytes needed in `size`. The image
    // is encoded into memory by the second call.
    bool ok =
        png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), width * 3, nullptr) != 0;
    if (ok) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), width * 3,
                                       nullptr) != 0;
    }
    if (!ok) {
        error = "cannot write " + Quoted(file.Path()) + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Uses `size` as the second call left it, which is the count of bytes actually encoded.
    if (file.Write(encoded.data(), size)) return true;
    error = WriteFailure(file);
    return false;
}

// Gives 64 lowercase digits, high half of each byte first: 0xa7 becomes "a7".
std::string Sha256Hex(const uint8_t* data, size_t size) {
    SHA2_CTX ctx;
    SHA256Init(&ctx);
    SHA256Update(&ctx, data, size);
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256Final(digest, &ctx);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

namespace {

// giflib's output: every byte through the WholeFile, which keeps the cause of a failure.
int WriteGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    WholeFile* out = static_cast<WholeFile*>(gif->UserData);
    // giflib takes a count other than `length` as a failed write, so returning 0 makes the EGif
    // call in progress report an error.
    return out->Write(bytes, static_cast<size_t>(length)) ? length : 0;
}

}  // namespace

GifWriter::~GifWriter() { Abandon(); }

std::string GifWriter::Failure(int gifError) const {
    // The file's own cause, such as a full disk, says more than giflib's general write error, so
    // it goes first. `out` must be set, which Open does before anything can fail.
    if (out->Error() != 0) return WriteFailure(*out);
    return "cannot write " + Quoted(out->Path()) + ": " + GifErrorString(gifError);
}

// Releases giflib's state and ignores the result. Closing may still write through WriteGifBytes,
// so the WholeFile has to be alive here, also when the destructor makes the call.
void GifWriter::Abandon() {
    if (file) {
        int status = 0;
        EGifCloseFile(static_cast<GifFileType*>(file), &status);
        file = nullptr;
    }
}

bool GifWriter::Open(WholeFile& target, int32_t w, int32_t h, std::string& error) {
    Abandon();
    out = &target;
    int status = 0;
    GifFileType* gif = EGifOpen(out, WriteGifBytes, &status);
    if (!gif) {
        error = Failure(status);
        return false;
    }
    file = gif;
    width = w;
    height = h;
    // Selects GIF89a, which the extension blocks below need. It must precede the screen
    // descriptor, because the header is written with it.
    EGifSetGifVersion(gif, true);
    // No global colour map is given, since AddFrame writes each frame with its own.
    if (EGifPutScreenDesc(gif, w, h, 8, 0, nullptr) == GIF_ERROR) {
        // The message is built before Abandon, which frees `gif` and its error code with it.
        error = Failure(gif->Error);
        Abandon();
        return false;
    }
    // Loop forever: the NETSCAPE2.0 application extension.
    static const GifByteType loop[3] = {1, 0, 0};
    const bool ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
                    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
                    EGifPutExtensionBlock(gif, 3, loop) != GIF_ERROR &&
                    EGifPutExtensionTrailer(gif) != GIF_ERROR;
    if (!ok) {
        error = Failure(gif->Error);
        Abandon();
    }
    return ok;
}

// Needs a successful Open and a `packed` of the width and height given there. A failure leaves the
// GIF open, to be ended by Close or Abandon.
bool GifWriter::AddFrame(const uint8_t* packed, const uint8_t palette[256][4], int32_t delay,
                         std::string& error) {
    GifFileType* gif = static_cast<GifFileType*>(file);
    if (!gif) {
        error = "GIF is not open";
        return false;
    }
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    // GIF counts delays in hundredths of a second, so 5 shows the frame for 50 ms.
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t extLen = EGifGCBToExtension(&gcb, ext);
    // The order is fixed by the format: the graphics control extension applies to the image that
    // follows it, and the pixel lines come after the image descriptor. A map that could not be
    // allocated stops the chain before anything is written.
    bool ok =
        map &&
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLen), ext) != GIF_ERROR &&
        EGifPutImageDesc(gif, 0, 0, width, height, false, map) != GIF_ERROR;
    for (int32_t y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(packed + static_cast<size_t>(y) * width),
                         width) != GIF_ERROR;
    // The image descriptor keeps its own copy of the map, so this one is released on success and
    // failure alike.
    GifFreeMapObject(map);
    if (!ok) error = Failure(gif->Error);
    return ok;
}

bool GifWriter::Close(std::string& error) {
    GifFileType* gif = static_cast<GifFileType*>(file);
    // Closing a writer that is not open, or is already closed, succeeds and does nothing.
    if (!gif) return true;
    // Cleared first because EGifCloseFile frees the structure; the destructor must not close it
    // again. For the same reason the error is read from `status`, not from `gif`.
    file = nullptr;
    int status = 0;
    if (EGifCloseFile(gif, &status) == GIF_ERROR) {
        error = Failure(status);
        return false;
    }
    return true;
}
