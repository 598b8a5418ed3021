// render_output.h -- what the headless renderer writes: raw bytes, PNG, animated GIF, hashes
#pragma once

#include <cstdint>
#include <string>

#include "platform/whole_file.h"
#include "sim/state/state.h"

// Copies the locked-or-not frame (width x height, rows `pitch` apart) row by row without
// padding into `out`, which holds width * height bytes.
void PackFrame(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, uint8_t* out);

// "cannot write 'P': " and why the file's last step failed.
std::string WriteFailure(const WholeFile& file);

// Each writer writes the whole file into an opened WholeFile, which the caller then puts in
// place; false with "cannot write 'P': cause" in `error` when that fails.
bool WriteRaw(WholeFile& file, const uint8_t* packed, int32_t width, int32_t height,
              std::string& error);
bool WritePng(WholeFile& file, const uint8_t* packed, int32_t width, int32_t height,
              const uint8_t palette[256][4], std::string& error);

// The GIF's delay field is 16 bits of centiseconds: 655.35 s at the most.
constexpr int32_t MAX_GIF_DELAY = 65535;

// How long a GIF frame that stands for `every` frames lasts at 64 frames a second, in
// centiseconds, rounded, and held at MAX_GIF_DELAY for an `every` beyond it.
int32_t GifDelayFor(int32_t every);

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

    // Writes the GIF's header into the opened file, which the caller puts in place.
    bool Open(WholeFile& out, int32_t width, int32_t height, std::string& error);
    // The palette may change between frames (a scheme change): each frame carries its own.
    bool AddFrame(const uint8_t* packed, const uint8_t palette[256][4], int32_t delayCentiseconds,
                  std::string& error);
    // Writes the trailer.
    bool Close(std::string& error);
    bool IsOpen() const { return file != nullptr; }

private:
    // The cause of a failed giflib call: the file's own error when a write failed.
    std::string Failure(int gifError) const;
    void Abandon();

    void* file = nullptr;  // GifFileType of giflib
    WholeFile* out = nullptr;
    int32_t width = 0, height = 0;
};
