// test_main.cpp -- the test binaries' main: GoogleTest, with the kernel family capped on request
//
// CINDER_CPU=LEVEL in the environment or --cpu=LEVEL on the command line (which wins)
// caps the kernels every stage may choose (platform/cpu_cap.h): scalar, sse2, avx2, avx512
// or best. Tests of a kernel above the cap then skip, as they do on a CPU without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cpu_cap.h"

namespace {

constexpr char kOption[] = "--cpu=";

// Applies `text` from `source` as the cap; false after a message when it names no level.
bool ApplyCap(const char* program, const char* source, const char* text) {
    CpuLevel level = CpuLevel::Best;
    if (!ParseCpuLevel(text, &level)) {
        std::fprintf(stderr, "%s: bad CPU level '%s' in %s; expected scalar, sse2, avx2, avx512 or best\n", program,
                     text, source);
        return false;
    }
    const CpuLevel cap = SetCpuCap(level);
    std::fprintf(stderr, "%s: kernels capped at %s (this CPU runs %s)\n", program, CpuLevelName(cap),
                 CpuLevelName(MachineCpuLevel()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const char* const program = argc > 0 ? argv[0] : "tests";
    const char* fromCommandLine = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0) {
            fromCommandLine = argv[i] + sizeof kOption - 1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    const char* const fromEnvironment = std::getenv("CINDER_CPU");
    if (fromCommandLine != nullptr) {
        if (!ApplyCap(program, "--cpu", fromCommandLine)) return 2;
    } else if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        if (!ApplyCap(program, "CINDER_CPU", fromEnvironment)) return 2;
    }
    return RUN_ALL_TESTS();
}
