// cpu_cap.h -- what this CPU can run, and a ceiling on the kernels the stages may choose
//
// Every stage with vector kernels (the burn, the palette rows, the batch trigonometry)
// chooses the fastest one that both the CPU and the cap allow. The cap is lifted (Best)
// until a test run or a tool sets it; after SetCpuCap each stage chooses again. Stages with
// only a plain and an AVX-512 path use the AVX-512 one at cap avx512 or best alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

// 1 where the AVX2 and AVX-512 kernels are built (x86); 0 in the browser build, whose only
// vector kernels are the SSE2 ones on wasm SIMD.
#if defined(__i386__) || defined(__x86_64__)
#define CINDER_X86_KERNELS 1
#else
#define CINDER_X86_KERNELS 0
#endif

// Kernel families, in order; Best lifts the cap.
enum class CpuLevel : int32_t {
    Scalar,  // no vector instructions
    Sse2,    // every x86-64 CPU, the 32-bit Windows build and wasm SIMD
    Avx2,    // AVX2, where the CPU and the OS support it
    Avx512,  // AVX-512 F, BW, VL and VBMI, where the CPU and the OS support them
    Best,
};

// Single features; each also checks that the OS saves the wide registers.
bool CpuHasAvx2();
bool CpuHasAvx512F();
// AVX-512 F, BW, VL and VBMI together.
bool CpuHasAvx512Vbmi();

// The highest level this CPU runs; never Best.
CpuLevel MachineCpuLevel();

// Caps the stages at `level` from now on (Best lifts the cap). A level above the CPU's is
// lowered to the CPU's, with one line on standard error. Returns the cap now in force.
CpuLevel SetCpuCap(CpuLevel level);

// The cap in force: Best when lifted, otherwise at most MachineCpuLevel().
CpuLevel CpuCap();

// True when the cap admits kernels of `level` (whatever the CPU can run).
bool CpuCapAdmits(CpuLevel level);

// True when both the cap and the CPU allow kernels of `level`.
bool CpuAllows(CpuLevel level);

// Changes with every SetCpuCap: a stage that cached its choice compares this with the
// value it chose under and chooses again when they differ.
uint32_t CpuCapGeneration();

// One stage's choice of kernel (`Path`, an enum whose Best means the fastest allowed): the
// path it runs and the cap generation it was chosen under, together in one atomic word, so
// that any thread may ask (the steering's worker threads call the trig batches) and none
// sees a path with another cap's generation. Threads that find the choice older than the cap
// all choose again with `best`, which depends on the CPU and the cap alone, so they agree and
// any store of theirs is right. Select is for tests and benchmarks, between runs.
// Constant-initialised (constinit), so it needs no place in an order of construction.
template <typename Path>
class KernelChoice {
public:
    static_assert(std::is_enum_v<Path> && sizeof(Path) <= 4, "a path is a small enum");
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "the choice is one lock-free word");

    // `best` gives the fastest path the CPU and the cap in force allow; never Best.
    constexpr explicit KernelChoice(Path (*best)()) : best_(best) {}

    // The path to run now: the one chosen under the cap in force, chosen first if need be.
    Path Current() {
        const uint32_t generation = CpuCapGeneration();
        uint64_t word = word_.load(std::memory_order_relaxed);
        if (word == 0 || static_cast<uint32_t>(word) != generation) {
            word = Pack(best_(), generation);
            word_.store(word, std::memory_order_relaxed);
        }
        return static_cast<Path>(static_cast<uint32_t>(word >> 32) - 1);
    }

    // Runs `path` (Best: best's) until the cap changes; the caller has checked the CPU runs it.
    void Select(Path path) {
        const uint32_t generation = CpuCapGeneration();
        word_.store(Pack(path == Path::Best ? best_() : path, generation),
                    std::memory_order_relaxed);
    }

private:
    // The path plus one above the generation: 0 until the first choice.
    static uint64_t Pack(Path path, uint32_t generation) {
        return (uint64_t{static_cast<uint32_t>(path) + 1} << 32) | generation;
    }

    Path (*const best_)();
    std::atomic<uint64_t> word_{0};
};

// "scalar", "sse2", "avx2", "avx512" or "best".
const char* CpuLevelName(CpuLevel level);

// Reads one of those names into *level; false (and *level unchanged) for anything else.
bool ParseCpuLevel(const char* text, CpuLevel* level);

// For the test binaries and the benchmarks: takes --cpu=LEVEL out of the command line (the
// last one counts) and caps the stages at it, or else at CINDER_CPU when that is set and not
// empty; says on standard error what it applied. False, after a message naming `program`,
// when the level is not one of the names above.
bool ApplyCpuCapOption(const char* program, int* argc, char** argv);
