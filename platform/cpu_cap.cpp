// cpu_cap.cpp -- the CPU's features and the cap on the kernel family
//
// __builtin_cpu_supports also checks that the OS saves the registers of the extension, so
// a CPU whose OS leaves AVX or AVX-512 off reports the level below.
#include "platform/cpu_cap.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Set only at start-up or between tests, read by the stages (worker threads included).
std::atomic<int32_t> cap{static_cast<int32_t>(CpuLevel::Best)};
// Counts calls rather than changes: setting the same cap twice still raises it by two.
std::atomic<uint32_t> generation{0};

// Indexed by the value of CpuLevel, so the order must follow the enum, with Best last at index 4.
constexpr const char* LEVEL_NAMES[] = {"scalar", "sse2", "avx2", "avx512", "best"};

}  // namespace

bool CpuHasAvx2() {
#if defined(__i386__) || defined(__x86_64__)
    // Fills in the CPU data that the check reads, so that the answer also holds when a static
    // constructor asks. Repeating the call does no harm.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool CpuHasAvx512F() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

bool CpuHasAvx512Vbmi() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
#else
    return false;
#endif
}

CpuLevel MachineCpuLevel() {
#if defined(__i386__) || defined(__x86_64__)
    // The 32-bit build is compiled for SSE2, so every CPU it runs on has it.
    if (!CpuHasAvx2()) return CpuLevel::Sse2;
    return CpuHasAvx512Vbmi() ? CpuLevel::Avx512 : CpuLevel::Avx2;
#elif defined(__wasm_simd128__) && defined(__SSE2__)
    // Built with wasm SIMD and SSE2's intrinsics on it: the SSE2 kernels run.
    return CpuLevel::Sse2;
#else
    return CpuLevel::Scalar;
#endif
}

CpuLevel SetCpuCap(CpuLevel level) {
    const CpuLevel machine = MachineCpuLevel();
    if (level != CpuLevel::Best && level > machine) {
        std::fprintf(stderr, "cpu cap %s is above what this CPU runs; using %s\n",
                     CpuLevelName(level), CpuLevelName(machine));
        level = machine;
    }
    cap.store(static_cast<int32_t>(level), std::memory_order_relaxed);
    generation.fetch_add(1, std::memory_order_release);
    return level;
}

CpuLevel CpuCap() { return static_cast<CpuLevel>(cap.load(std::memory_order_relaxed)); }

bool CpuCapAdmits(CpuLevel level) { return level <= CpuCap(); }

bool CpuAllows(CpuLevel level) {
    // Without this line Best (4) would fail, since the machine's level is at most Avx512 (3).
    if (level == CpuLevel::Best) return true;
    return CpuCapAdmits(level) && level <= MachineCpuLevel();
}

uint32_t CpuCapGeneration() { return generation.load(std::memory_order_acquire); }

const char* CpuLevelName(CpuLevel level) {
    const auto i = static_cast<int32_t>(level);
    return i >= 0 && i <= static_cast<int32_t>(CpuLevel::Best) ? LEVEL_NAMES[i] : "unknown";
}

bool ParseCpuLevel(const char* text, CpuLevel* level) {
    if (text == nullptr) return false;
    for (int32_t i = 0; i <= static_cast<int32_t>(CpuLevel::Best); ++i) {
        // The match is exact, case included: "AVX2" is refused.
        if (std::strcmp(text, LEVEL_NAMES[i]) == 0) {
            *level = static_cast<CpuLevel>(i);
            return true;
        }
    }
    return false;
}

bool ApplyCpuCapOption(const char* program, int* argc, char** argv) {
    static constexpr char CPU_OPTION[] = "--cpu=";
    const char* fromCommandLine = nullptr;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], CPU_OPTION, sizeof CPU_OPTION - 1) == 0) {
            fromCommandLine = argv[i] + sizeof CPU_OPTION - 1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    argv[kept] = nullptr;
    const char* source = "--cpu";
    const char* text = fromCommandLine;
    if (text == nullptr) {
        source = "CINDER_CPU";
        text = std::getenv("CINDER_CPU");
        if (text == nullptr || text[0] == '\0') return true;
    }
    CpuLevel level = CpuLevel::Best;
    if (!ParseCpuLevel(text, &level)) {
        std::fprintf(
            stderr,
            "%s: bad CPU level '%.60s' in %s; expected scalar, sse2, avx2, avx512 or best\n",
            program, text, source);
        return false;
    }
    const CpuLevel cap = SetCpuCap(level);
    std::fprintf(stderr, "%s: kernels capped at %s (this CPU runs %s)\n", program,
                 CpuLevelName(cap), CpuLevelName(MachineCpuLevel()));
    return true;
}
