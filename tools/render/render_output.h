// render_output.h -- what the headless renderer writes: raw bytes, PNG, animated GIF, hashes
#pragma once

#include <cstdint>
#include <string>

#include "sim/state.h"

// Copies the locked-or-not frame (width x height, rows `pitch` apart) row by row without
// padding into `out`, which holds width * height bytes.
void PackFrame(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, uint8_t* out);

// Each writer returns false with a message in `error` when the file cannot be written.
bool WriteRaw(const std::string& path, const uint8_t* packed, int32_t width, int32_t height, std::string& error);
bool WritePng(const std::string& path, const uint8_t* packed, int32_t width, int32_t height,
              const uint8_t palette[256][4], std::string& error);

// SHA-256 as lower-case hex, of raw bytes and of x, y, vx, vy of every particle record in
// record order as little-endian doubles.
std::string Sha256Hex(const uint8_t* data, size_t size);
std::string ParticleSha256Hex(const Particle* records, int32_t count);

// An animated GIF written frame by frame in the fire's own 256 colours: nothing is kept
// in memory between frames.
class GifWriter {
public:
    GifWriter() = default;
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    bool Open(const std::string& path, int32_t width, int32_t height, std::string& error);
    // The palette may change between frames (a scheme change): each frame carries its own.
    bool AddFrame(const uint8_t* packed, const uint8_t palette[256][4], int32_t delayCentiseconds,
                  std::string& error);
    bool Close(std::string& error);
    bool IsOpen() const { return file != nullptr; }

private:
    void* file = nullptr;  // GifFileType of giflib
    int32_t width = 0, height = 0;
};
