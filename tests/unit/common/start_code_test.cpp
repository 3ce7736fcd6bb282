/*
 * Checks that the search for the bytes 0, 0, 1 gives the index of the first match, or the size of
 * the data if there is none.
 */
#include "common/start_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(StartCode, IsFoundAtEveryOffsetOfEverySizeAndNotBeyondTheEnd) {
    for (const uint8_t background : {uint8_t{0}, uint8_t{1}, uint8_t{0x55}}) {
        for (size_t size = 0; size <= 110; ++size) {
            for (size_t at = 0; at <= size; ++at) {
                // Three spare bytes let the prefix run past the size shown. With size 5, a prefix
                // at 2 is found, while one at 3 reaches beyond the view and the answer is 5.
                std::vector<uint8_t> bytes(size + 3, background);
                bytes[at] = bytes[at + 1] = 0;
                bytes[at + 2] = 1;
                ASSERT_EQ(common::find_start_code_prefix(common::take(bytes, size)), at + 3 <= size ? at : size);
            }
        }
    }
}

TEST(StartCode, FirstOfManyNearMissesIsThatOfAPlainSearch) {
    constexpr uint8_t kPrefix[] = {0, 0, 1};
    std::mt19937 random(1);
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> bytes(random() % 200);
        // Values of 0 to 3 make near misses such as 0, 0, 2 frequent.
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() % 4);
        const auto found = std::search(bytes.begin(), bytes.end(), std::begin(kPrefix), std::end(kPrefix));
        ASSERT_EQ(common::find_start_code_prefix(bytes), static_cast<size_t>(found - bytes.begin()));
    }
}

}  // namespace
