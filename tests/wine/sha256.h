// sha256.h -- a small SHA-256 for the probes' digests of buffers and particle state
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void Add(const void* data, size_t size);
    // Finishes the digest and returns it as 64 lower-case hex digits; call once.
    std::string HexDigest();

private:
    void Block(const uint8_t* block);

    uint32_t h[8];
    uint8_t pending[64];
    size_t pendingSize = 0;
    uint64_t totalBytes = 0;
};
