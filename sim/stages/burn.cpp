// burn.cpp -- choosing the burn kernels for this CPU, and the plain row kernel
//
// The pass itself (burn_pass.cpp) walks the rows; the row kernels (scalar, SSE2, AVX2 or
// AVX-512, chosen for this CPU under the cap) rewrite them. Every kernel gives the same
// bytes and flags as the plain pass.
#include <cstring>
#include <initializer_list>

#include "platform/cpu_cap.h"
#include "sim/stages/burn_dispatch.h"
#include "sim/stages/burn_kernels.h"

namespace {

// The level of the CPU and the cap that each path needs.
CpuLevel LevelOf(BurnPath path) {
    switch (path) {
    case BurnPath::Scalar: return CpuLevel::Scalar;
    case BurnPath::Sse2: return CpuLevel::Sse2;
    case BurnPath::Avx2: return CpuLevel::Avx2;
    case BurnPath::Avx512: return CpuLevel::Avx512;
    case BurnPath::Best: break;
    }
    return CpuLevel::Best;
}

BurnRowFn KernelFor(BurnPath path) {
    switch (path) {
    case BurnPath::Scalar: return BurnRowScalar;
    case BurnPath::Sse2: return BurnRowSse2;
#if CINDER_X86_KERNELS
    case BurnPath::Avx2: return BurnRowAvx2;
    case BurnPath::Avx512: return BurnRowAvx512;
#else
    case BurnPath::Avx2:
    case BurnPath::Avx512: break;  // never allowed without x86 (MachineCpuLevel)
#endif
    case BurnPath::Best: break;
    }
    return nullptr;
}

BurnPath BestPath() {
    for (BurnPath path : {BurnPath::Avx512, BurnPath::Avx2, BurnPath::Sse2}) {
        if (CpuAllows(LevelOf(path))) return path;
    }
    return BurnPath::Scalar;
}

// The path BurnFire runs: the fastest allowed, until a test or a benchmark selects another.
constinit KernelChoice<BurnPath> burnChoice(BestPath);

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

bool BurnPathSupported(BurnPath path) { return CpuAllows(LevelOf(path)); }

int32_t SelectBurnPath(BurnPath path) {
    if (!BurnPathSupported(path)) return 0;
    burnChoice.Select(path);
    return 1;
}

BurnPath CurrentBurnPath() { return burnChoice.Current(); }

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

BurnRowFn ChosenBurnRow() { return KernelFor(burnChoice.Current()); }

BurnSweepFn ChosenBurnSweep() {
#if CINDER_X86_KERNELS
    return burnChoice.Current() == BurnPath::Avx512 ? BurnSweepAvx512 : BurnSweepRows;
#else
    return BurnSweepRows;
#endif
}
