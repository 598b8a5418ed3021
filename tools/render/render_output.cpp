// render_output.cpp -- raw output, the frame packed, the particles' bytes hashed; the codecs in render_codecs*.cpp
#include "tools/render/render_output.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/render/render_options.h"

// Packs a frame into contiguous rows, writes it raw and hashes particle state, each step a plain
// function that shares no state with the others; the signed row offset lets a negative pitch walk
// upwards through memory.
void PackFrame(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, uint8_t* out) {
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * width, bits + static_cast<ptrdiff_t>(y) * pitch,
                    width);
}

std::string WriteFailure(const WholeFile& file) {
    return "cannot write " + Quoted(file.Path()) + ": " + file.Cause();
}

bool WriteRaw(WholeFile& file, const uint8_t* packed, int32_t width, int32_t height,
              std::string& error) {
    if (file.Write(packed, static_cast<size_t>(width) * height)) return true;
    error = WriteFailure(file);
    return false;
}

int32_t GifDelayFor(int32_t every) {
    // One frame is 1.5625 centiseconds and rounds to 2, four are 6.25 and round to 6. The cap is
    // tested while the value is still a double, so the cast to int32_t stays in range.
    const double centiseconds = std::round(every * 100.0 / 64.0);
    return centiseconds >= MAX_GIF_DELAY ? MAX_GIF_DELAY : static_cast<int32_t>(centiseconds);
}

std::string ParticleSha256Hex(const Particle* records, int32_t count) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(count) * 32);
    for (int32_t i = 0; i < count; ++i) {
        // Taken field by field, so nothing else in a record reaches the hash.
        const double fields[4] = {records[i].x, records[i].y, records[i].vx, records[i].vy};
        for (double d : fields) {
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
        }
    }
    return Sha256Hex(bytes.data(), bytes.size());
}
