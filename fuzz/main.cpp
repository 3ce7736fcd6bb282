// Gives libFuzzer the target that KV_FUZZ_TARGET names.
#include <gtest/gtest.h>

#include "fuzz/targets/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GTEST_FLAG_SET(break_on_failure, true);
    fuzz::KV_FUZZ_TARGET({data, size});
    return 0;
}
