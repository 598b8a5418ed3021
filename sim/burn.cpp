// burn.cpp -- the burn pass that turns the 8-bit buffer into rising flame
//
// The pass walks the rows top to bottom; before each row it draws that row's spark, then a
// row kernel (scalar, SSE2, AVX2 or AVX-512, chosen once for this CPU) rewrites the row from the one
// below. Every kernel gives the same bytes and flags as the plain pass.
#include "sim/burn.h"

#include <cstddef>
#include <cstring>

#include "sim/burn_dispatch.h"
#include "sim/burn_rows.h"
#include "sim/random.h"

namespace {

// The kernel BurnFire calls; null until the first pass or selection picks one.
BurnRowFn burnRow = nullptr;
BurnPath burnPath = BurnPath::Scalar;

// These also check that the OS saves the wide registers.
bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool CpuHasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
}

BurnRowFn KernelFor(BurnPath path) {
    switch (path) {
        case BurnPath::Scalar: return BurnRowScalar;
        case BurnPath::Sse2: return BurnRowSse2;
        case BurnPath::Avx2: return BurnRowAvx2;
        case BurnPath::Avx512: return BurnRowAvx512;
        case BurnPath::Best: break;
    }
    return nullptr;
}

BurnPath BestPath() {
    if (CpuHasAvx512()) return BurnPath::Avx512;
    return CpuHasAvx2() ? BurnPath::Avx2 : BurnPath::Sse2;
}

// The spark of one row at column c: a pixel of 33..127 throws twice its heat onto its four
// neighbours.
inline void SparkAt(uint8_t* row, std::ptrdiff_t pitch, int32_t c) {
    const int32_t v = row[c];
    if (v >= 33 && v <= 127) {
        const uint8_t hot = static_cast<uint8_t>(2 * v);
        row[c - pitch] = hot;
        row[c + pitch] = hot;
        row[c - 1] = hot;
        row[c + 1] = hot;
    }
}

// The column of the next spark: one draw, as the plain pass makes it. A width of exactly 10
// leaves no column to choose from; the draw is still made and the spark goes to column 5.
inline int32_t DrawSparkColumn(int32_t span) {
    const int32_t r = sim::rand();
    return span == 0 ? 5 : 5 + r % span;
}

}  // namespace

void BurnGroupsScalar(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t first,
                      int32_t last) {
    for (int32_t j = first; j <= last; ++j) {
        const int32_t x0 = 4 * j;
        uint32_t word;
        std::memcpy(&word, below + x0, 4);
        if (word != 0) {
            flags[j] = 1;
        } else if (flags[j]) {
            flags[j] = 0;
        } else {
            continue;
        }
        for (int32_t x = x0; x < x0 + 4; ++x) {
            const int32_t sum = below[x - 1] + below[x] + below[x + 1] + row[x] - 6;
            row[x] = static_cast<uint8_t>(sum > 0 ? sum >> 2 : 0);
        }
    }
}

void BurnRowScalar(uint8_t* row, const uint8_t* below, uint8_t* flags, int32_t groups) {
    BurnGroupsScalar(row, below, flags, 1, groups - 2);
}

bool BurnPathSupported(BurnPath path) {
    switch (path) {
        case BurnPath::Best:
        case BurnPath::Scalar:
        case BurnPath::Sse2: return true;
        case BurnPath::Avx2: return CpuHasAvx2();
        case BurnPath::Avx512: return CpuHasAvx512() && CpuHasAvx2();
    }
    return false;
}

int32_t SelectBurnPath(BurnPath path) {
    if (!BurnPathSupported(path)) return 0;
    burnPath = path == BurnPath::Best ? BestPath() : path;
    burnRow = KernelFor(burnPath);
    return 1;
}

BurnPath CurrentBurnPath() {
    if (burnRow == nullptr) SelectBurnPath(BurnPath::Best);
    return burnPath;
}

const char* BurnPathName(BurnPath path) {
    switch (path) {
        case BurnPath::Best: return "best";
        case BurnPath::Scalar: return "scalar";
        case BurnPath::Sse2: return "sse2";
        case BurnPath::Avx2: return "avx2";
        case BurnPath::Avx512: return "avx512";
    }
    return "unknown";
}

void BurnFire() {
    if (burnRow == nullptr) SelectBurnPath(BurnPath::Best);
    uint8_t* const bits = lockInfo.bits;
    if (bits == nullptr) return;
    const std::ptrdiff_t pitch = lockInfo.pitch;
    // burnActive has one flag per group of an 8192-pixel row; wider rows keep their
    // columns beyond that as they are instead of writing past the flags.
    int32_t groups = lockInfo.width / 4;
    if (groups > BURN_GROUPS) groups = BURN_GROUPS;
    const BurnRowFn kernel = burnRow;
    const int32_t span = simWidth - 10;
    const int32_t lastSpark = simHeight - 4;
    // Each row's spark column is drawn one row ahead, so that its store address is known
    // long before the row is burned; the draws keep their order, one per row 3..lastSpark.
    int32_t column = lastSpark >= 3 ? DrawSparkColumn(span) : 0;
    for (int32_t y = 2; y <= simHeight - 3; ++y) {
        uint8_t* row = bits + y * pitch;
        if (y >= 3 && y <= lastSpark) {
            const int32_t c = column;
            if (y < lastSpark) column = DrawSparkColumn(span);
            SparkAt(row, pitch, c);
        }
        kernel(row, row + pitch, burnActive, groups);
    }
}
