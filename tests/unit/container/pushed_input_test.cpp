/*
 * Checks the input that a host pushes piece by piece. Announcements say how many bytes to expect,
 * peek shows them in the host's own memory where it can and otherwise gathers a copy, and consume
 * moves the position on. The fake host holds the values 0 to 99, so each byte names its own
 * position.
 */
#include "container/input/pushed_input.h"

#include <gmock/gmock.h>

#include <numeric>

#include "tests/support/hosts.h"

namespace container {
namespace {

struct PushedInputTest : testing::Test {
    PushedInputTest() {
        fifo.bytes.resize(100);
        std::iota(fifo.bytes.begin(), fifo.bytes.end(), uint8_t{0});
    }

    void announce(uint32_t count) {
        const payload_info_struct record{.length = count};
        input.announce(&record);
    }

    common::Host host;
    test::Fifo fifo{test::Fifo::Role::source, 10};
    PushedInput input{host, fifo.stream};
};

TEST_F(PushedInputTest, CopiesOnlyWhatTheHostCannotShowAtOnce) {
    announce(100);
    EXPECT_EQ(input.peek(4)->data(), fifo.bytes.data());
    input.consume(3);
    // The host shows ten bytes at once, so 25 have to be gathered.
    const common::Bytes gathered = *input.peek(25);
    EXPECT_THAT(gathered, testing::ElementsAreArray(&fifo.bytes[3], 25));
    input.consume(24);
    // One gathered byte is left, yet the view is the host's memory again, not the copy.
    EXPECT_EQ(input.peek(4)->data(), &fifo.bytes[27]);
    EXPECT_EQ(input.position(), 27);
    EXPECT_EQ(input.pending(), 73U);
}

TEST_F(PushedInputTest, ShowsWhatTheHostHasOfMoreThanItAnnouncedAndLeavesItWithTheHost) {
    announce(130);
    while (input.position() < 85) input.consume(input.peek(5)->first(5).size());
    // Ten bytes are gathered, as the host shows no more at once, and the last five it has are only copied.
    EXPECT_THAT(*input.peek(25), testing::ElementsAreArray(&fifo.bytes[85], 15));
    EXPECT_EQ(fifo.read_offset, 95U);
    input.consume(12);
    EXPECT_THAT(*input.peek(25), testing::ElementsAreArray(&fifo.bytes[97], 3));
    EXPECT_EQ(fifo.read_offset, 97U);
    // 130 announced less 97 consumed, though the host has only three left.
    EXPECT_EQ(input.pending(), 33U);
}

TEST_F(PushedInputTest, CarriesASkipOverToLaterAnnouncements) {
    Reader reader(host);
    std::vector<int> seen;
    const auto step = [&] {
        const common::Bytes bytes = reader.peek(1);
        if (bytes.empty()) return Step::end_of_data;
        seen.push_back(bytes[0]);
        // A skip of 33 overruns the piece of 25: from 0 it leaves 8 bytes for the next
        // announcement, so the second step starts at 33 and the third at 66.
        reader.skip_bytes(33);
        return Step::done;
    };
    for (int piece = 0; piece < 4; ++piece) {
        announce(25);
        EXPECT_TRUE(input.process(reader, 1, step));
    }
    EXPECT_THAT(seen, testing::ElementsAre(0, 33, 66, 99));
}

}  // namespace
}  // namespace container
