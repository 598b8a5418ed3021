// render_output.cpp -- raw, PNG (libpng), GIF (giflib) and SHA-256 (libmd) output
#include "tools/render/render_output.h"

#include <gif_lib.h>
#include <png.h>
#include <sha2.h>

#include <cstdio>
#include <cstring>
#include <vector>

// The source offset is computed signed, so a negative pitch walks upwards through memory from
// `bits`. With width 3 and pitch 4, row 2 is read from byte 8 and lands at byte 6. The writers
// below rely on this gapless layout.
void PackFrame(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, uint8_t* out) {
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * width, bits + static_cast<ptrdiff_t>(y) * pitch, width);
}

bool WriteRaw(const std::string& path, const uint8_t* packed, int32_t width, int32_t height, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const size_t size = static_cast<size_t>(width) * height;
    const bool ok = std::fwrite(packed, 1, size, f) == size;
    // fclose comes first in the condition so the file is closed even after a short write. Its
    // result counts too, because buffered bytes may reach the disk only then.
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const uint8_t* packed, int32_t width, int32_t height,
              const uint8_t palette[256][4], std::string& error) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // Only the first three bytes of a palette entry are used, as R, G, B. A pixel of value 5 at
    // index 2 puts palette[5] into bytes 6 to 8.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        std::memcpy(&rgb[i * 3], palette[packed[i]], 3);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
        error = "cannot write " + path + ": " + image.message;
        return false;
    }
    return true;
}

std::string Sha256Hex(const uint8_t* data, size_t size) {
    SHA2_CTX ctx;
    SHA256Init(&ctx);
    SHA256Update(&ctx, data, size);
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256Final(digest, &ctx);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // The high nibble goes first, so the byte 0x3a becomes "3a".
    for (uint8_t b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// Serialises the four fields one by one instead of hashing the struct's memory, so padding and the
// host's byte order cannot change the result. The hash is bit-exact: 0.0 and -0.0 give different
// digests.
std::string ParticleSha256Hex(const Particle* records, int32_t count) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(count) * 32);
    for (int32_t i = 0; i < count; ++i) {
        const double fields[4] = {records[i].x, records[i].y, records[i].vx, records[i].vy};
        for (double d : fields) {
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            // Lowest byte first: 1.0 (0x3FF0000000000000) is stored as six zero bytes, then F0,
            // 3F.
            for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
        }
    }
    return Sha256Hex(bytes.data(), bytes.size());
}

// A destructor cannot report failure, so callers who need the error must call Close themselves
// first; this call then does nothing.
GifWriter::~GifWriter() {
    std::string ignored;
    Close(ignored);
}

bool GifWriter::Open(const std::string& path, int32_t w, int32_t h, std::string& error) {
    int status = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &status);
    if (!gif) {
        error = "cannot write " + path + ": " + GifErrorString(status);
        return false;
    }
    // Extension blocks need GIF89a, and the version must be chosen before the screen descriptor,
    // which writes the file header.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, w, h, 8, 0, nullptr) == GIF_ERROR) {
        error = "cannot write " + path + ": " + GifErrorString(gif->Error);
        EGifCloseFile(gif, &status);
        return false;
    }
    // Loop forever: the NETSCAPE2.0 application extension.
    static const GifByteType loop[3] = {1, 0, 0};
    // In `loop`, 1 is the sub-block id and the two zeros are the repeat count, where 0 means
    // endless.
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    // Set only once the header is out, so a failed Open leaves a fresh writer closed.
    file = gif;
    width = w;
    height = h;
    return true;
}

bool GifWriter::AddFrame(const uint8_t* packed, const uint8_t palette[256][4], int32_t delay, std::string& error) {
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
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t extLen = EGifGCBToExtension(&gcb, ext);
    // The control block must precede the image it applies to, and a null map stops the chain
    // before anything is written.
    bool ok = map && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLen), ext) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, map) != GIF_ERROR;
    for (int32_t y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(packed + static_cast<size_t>(y) * width), width) != GIF_ERROR;
    // giflib keeps its own copy of the map, so this one is freed on success and failure alike.
    GifFreeMapObject(map);
    if (!ok) error = std::string("cannot write GIF frame: ") + GifErrorString(gif->Error);
    return ok;
}

bool GifWriter::Close(std::string& error) {
    GifFileType* gif = static_cast<GifFileType*>(file);
    if (!gif) return true;
    // Cleared before closing, so that after a failure neither a second Close nor the destructor
    // touches the handle again.
    file = nullptr;
    int status = 0;
    if (EGifCloseFile(gif, &status) == GIF_ERROR) {
        error = std::string("cannot finish GIF: ") + GifErrorString(status);
        return false;
    }
    return true;
}
