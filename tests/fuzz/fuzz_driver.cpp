// fuzz_driver.cpp -- libFuzzer's entry point, bound to one target by CINDER_FUZZ_TARGET
#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return CINDER_FUZZ_TARGET(data, size);
}
