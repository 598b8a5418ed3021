// render_codecs_node.cpp -- the node renderer's SHA-256 (node's crypto); no PNG or GIF encoder
//
// The browser build has none of libpng, giflib or libmd: the digests come from the crypto
// module of the node that runs the renderer, and the pictures are refused with the reason
// (raw frames are written as natively).
#include <emscripten.h>

#include "tools/render/render_options.h"
#include "tools/render/render_output.h"

namespace {

// Writes the 64 hex digits and a terminating zero of the bytes' SHA-256 into out.
EM_JS(void, NodeSha256, (const uint8_t* data, size_t size, char* out), {
    const digest = require("crypto").createHash("sha256");
    digest.update(HEAPU8.subarray(data, data + size));
    stringToUTF8(digest.digest("hex"), out, 65);
});

std::string NotBuilt(const WholeFile& file, const char* kind) {
    return "cannot write " + Quoted(file.Path()) + ": this renderer (built for node) has no " +
           kind + " encoder; --raw writes the frame";
}

}  // namespace

std::string Sha256Hex(const uint8_t* data, size_t size) {
    char hex[65] = {};
    NodeSha256(data, size, hex);
    return hex;
}

bool WritePng(WholeFile& file, const uint8_t*, int32_t, int32_t, const uint8_t[256][4],
              std::string& error) {
    error = NotBuilt(file, "PNG");
    return false;
}

GifWriter::~GifWriter() = default;

std::string GifWriter::Failure(int) const { return NotBuilt(*out, "GIF"); }

void GifWriter::Abandon() {}

bool GifWriter::Open(WholeFile& target, int32_t w, int32_t h, std::string& error) {
    out = &target;
    width = w;
    height = h;
    error = Failure(0);
    return false;
}

bool GifWriter::AddFrame(const uint8_t*, const uint8_t[256][4], int32_t, std::string& error) {
    error = "GIF is not open";
    return false;
}

bool GifWriter::Close(std::string&) { return true; }
