// test_main.cpp -- the test binaries' main: GoogleTest, with the kernel family capped on request
//
// CINDER_CPU=LEVEL in the environment or --cpu=LEVEL on the command line (which wins)
// caps the kernels every stage may choose (platform/cpu_cap.h): scalar, sse2, avx2, avx512
// or best. Tests of a kernel above the cap then skip, as they do on a CPU without it.
#include <gtest/gtest.h>

#include "platform/cpu_cap.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!ApplyCpuCapOption(argc > 0 ? argv[0] : "tests", &argc, argv)) return 2;
    return RUN_ALL_TESTS();
}
