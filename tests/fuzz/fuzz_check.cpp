// fuzz_check.cpp -- the fuzz targets' checks of their properties
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_targets.h"

void FuzzCheck(bool holds, const char* property, const char* file, int line) {
    if (holds) return;
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, property);
    std::abort();
}

// An empty message fails as well, and so does a newline or a byte from 0x80 up, whether char is
// signed (below 0x20) or unsigned (above 0x7E).
bool IsShortMessage(const char* text, size_t length, size_t most) {
    if (length == 0 || length > most) return false;
    for (size_t i = 0; i < length; ++i)
        if (text[i] < 0x20 || text[i] > 0x7E) return false;
    return true;
}
