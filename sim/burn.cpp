// burn.cpp -- choosing the burn kernels for this CPU, and the plain row kernel
//
// The pass itself (burn_pass.cpp) walks the rows; the row kernels (scalar, SSE2, AVX2 or
// AVX-512, chosen once for this CPU) rewrite them. Every kernel gives the same
// bytes and flags as the plain pass.
#include <cstring>

#include "sim/burn_dispatch.h"
#include "sim/burn_rows.h"

namespace {

// The kernel BurnFire calls; null until the first pass or selection picks one.
BurnRowFn burnRow = nullptr;
BurnSweepFn burnSweep = nullptr;
BurnPath burnPath = BurnPath::Scalar;

// These also check that the OS saves the wide registers.
bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool CpuHasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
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
    burnSweep = burnPath == BurnPath::Avx512 ? BurnSweepAvx512 : BurnSweepRows;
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

BurnRowFn ChosenBurnRow() {
    if (burnRow == nullptr) SelectBurnPath(BurnPath::Best);
    return burnRow;
}

BurnSweepFn ChosenBurnSweep() {
    if (burnSweep == nullptr) SelectBurnPath(BurnPath::Best);
    return burnSweep;
}
