/*
 * Tests ParserProcessor by itself, with two made-up kinds of header: one of unknown length behind
 * a start code, and one that states the size of its frame. Driver feeds the processor, offers
 * again whatever it did not consume, and records the position and discontinuity of each
 * announcement. Most tests repeat one stream in pieces of many sizes and expect the same
 * positions, since a start code, header or frame may be cut anywhere.
 */
#include "spl/base/processor.h"

#include <gmock/gmock.h>

#include <random>

#include "spl/base/header.h"
#include "spl/base/recogniser.h"
#include "spl/h264/scanner.h"
#include "tests/support/bit_writer.h"

namespace {

using namespace test;
using common::Bytes;
using testing::ElementsAre;

enum class State : uint8_t { unit };

/// A start code, and a header that runs up to a byte of FF.
struct OpenEndedHeader : SPL::BaseHeaderSimple {
    // Searches from the start of the unit on each call and adds to the count instead of setting
    // it. That makes repeated work visible to the test of linear time.
    bool Parse(Bytes unit) {
        const auto end = std::find(unit.begin(), unit.end(), 0xFF);
        bytes_looked_at += static_cast<size_t>(end - unit.begin());
        return end == unit.end() ? Wait() : Accept();
    }
    size_t GetFrameSize() const { return 0; }

    size_t bytes_looked_at = 0;
};

/// AA and the size of the frame, of which 0 is illegal.
struct FrameHeader : SPL::BaseHeaderSimple {
    // The size covers the two header bytes as well: AA 22 is followed by 20 more bytes.
    bool Parse(Bytes unit) {
        if (unit.size() < 2) return Wait();
        size = unit[1];
        return size != 0 ? Accept() : Refuse();
    }
    size_t GetFrameSize() const { return size; }

    size_t size = 0;
};

// The sync word is a single byte, so IsSync has nothing left to check once Find has met AA. Frames
// are bounded by their stated size, as AA may also occur inside them.
struct FrameParser : SPL::BaseParserSimple<FrameParser> {
    static constexpr size_t kSyncLength = 1;
    static constexpr bool kDelimitsUnits = false;
    static bool IsSync(const uint8_t* /*bytes*/) { return true; }
    static size_t Find(Bytes bytes) { return SPL::FindSyncWord<FrameParser>(bytes, 0xAA); }
};

/// Presents a stream to a processor as the parser manager does, and notes what it announces.
template <typename Parser, typename Header>
struct Driver : SPL::BaseNotify {
    // The driver registers itself as listener, so it has to stay in place for as long as the
    // processor runs.
    Driver() { processor.GetStream().AddListener(*this); }

    void Notify(const SPL::StreamStateHelper& source) override {
        const SPL::BaseEvent& event = source.GetCurrentEvent();
        positions.push_back(event.GetPosition());
        discontinuities.push_back(event.IsDiscontinuity());
        last_header = event.GetHeader<Header>();
    }

    /// The stream has arrived up to `end`. What was not consumed comes again, at another address.
    void arrive(const Data& data, size_t end) {
        const Bytes rest = common::take(data, end).subspan(consumed);
        // The copy lives only for this call. A processor that kept a pointer into the last piece,
        // instead of leaving bytes unconsumed, would read freed memory.
        processor.Process(static_cast<int64_t>(consumed), Data(rest.begin(), rest.end()), false);
        consumed += processor.GetConsumedBytes();
    }

    Driver& run(const Data& data, size_t piece_size) {
        // Returns the driver itself so that a test can use a temporary and read its positions in
        // the same expression.
        for (size_t end = 0; end < data.size();) arrive(data, end += piece_size);
        return *this;
    }

    SPL::ParserProcessor<Parser, SPL::FrameParserConsumer<Header, State::unit>, SPL::HeaderStream<State>> processor;
    size_t consumed = 0;
    std::vector<int64_t> positions;
    std::vector<bool> discontinuities;
    Header last_header;
};

using StartCodeDriver = Driver<SPL_H264::H264Parser, OpenEndedHeader>;
using FrameDriver = Driver<FrameParser, FrameHeader>;

TEST(ParserProcessor, FindsTheStartCodesOfAPlainSearchInPiecesOfAnySize) {
    // The fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 random(1);
    Data data;
    std::vector<int64_t> positions;
    for (int count = 0; count < 60; ++count) {
        data += filler(random() % 40);
        const size_t zeros = random() % 4;
        data += Data(zeros, 0);
        // One zero directly before the start code belongs to it, making 00 00 00 01; further zeros
        // do not. With three zeros the position is the last of them.
        positions.push_back(std::ssize(data) - (zeros > 0 ? 1 : 0));
        // FF completes the header, and 00 00 02 is a near miss that must not be taken for a start
        // code.
        data += join({start_code(0x65), filler(random() % 3), {0xFF, 0, 0, 2}});
    }
    for (size_t piece_size = 1; piece_size < 100; ++piece_size)
        ASSERT_EQ(StartCodeDriver().run(data, piece_size).positions, positions) << piece_size;
}

TEST(ParserProcessor, PassesOverAHeaderThatRunsIntoTheNextUnit) {
    const Data data = join({start_code(1), filler(6), start_code(2), {0xFF}, filler(100)});
    for (size_t piece_size = 1; piece_size <= data.size(); ++piece_size) {
        StartCodeDriver driver;
        // The first unit has no FF before the next start code at 4 + 6 = 10. Its header must not
        // be completed with the FF of the second unit.
        ASSERT_THAT(driver.run(data, piece_size).positions, ElementsAre(10));
        ASSERT_EQ(driver.consumed, data.size() - 4);
    }
}

TEST(ParserProcessor, ParsesALongHeaderInLinearTime) {
    const Data data = join({start_code(1), filler(200'000), {0xFF}, start_code(2)});
    StartCodeDriver driver;
    ASSERT_THAT(driver.run(data, 184).positions, ElementsAre(0));
    // Parsing again at each of the 1088 pieces would look at some 109 million bytes; the limit
    // here is about 800,000.
    EXPECT_LT(driver.last_header.bytes_looked_at, 4 * data.size());
}

TEST(ParserProcessor, AnnouncesALongLastUnitWhoseHeaderWasCut) {
    const Data data = join({start_code(1), filler(6), {0xFF}, filler(50'000)});
    StartCodeDriver driver;
    // The cut falls before the FF at offset 10, so the first call can only wait. No start code
    // follows in the second, and the unit must still be announced, once.
    driver.arrive(data, 8);
    driver.arrive(data, data.size());
    EXPECT_THAT(driver.positions, ElementsAre(0));
}

TEST(ParserProcessor, StepsOverFramesAcrossCalls) {
    // Size 0 at offset 1 is refused and the search goes on. The next frame runs from 3 to 25 and
    // hides its twenty AA bytes; the one after it ends at 27, and five bytes of filler lead to 32.
    const Data data = join({{0x55, 0xAA, 0}, {0xAA, 22}, Data(20, 0xAA), {0xAA, 2}, filler(5), {0xAA, 9}});
    for (size_t piece_size = 1; piece_size <= data.size(); ++piece_size) {
        FrameDriver driver;
        ASSERT_THAT(driver.run(data, piece_size).positions, ElementsAre(3, 25, 32)) << piece_size;
        // The last frame states 9 bytes, of which 2 have arrived.
        ASSERT_EQ(driver.processor.GetPendingSkip(), 7U);
    }
}

TEST(ParserProcessor, StartsAfreshAfterAResetAndMarksOneDiscontinuity) {
    // One leaves 198 bytes to be skipped, the other a header that waits for its size. If either
    // survived the reset, the frames at 1 and 3 would be missed or misread.
    for (const Data& unfinished : {Data{0xAA, 200}, Data{0x55, 0xAA}}) {
        FrameDriver driver;
        driver.processor.Process(0, unfinished, false);
        driver.processor.Reset();
        driver.positions.clear();
        driver.discontinuities.clear();
        driver.processor.Process(0, Data{0x55, 0xAA, 2, 0xAA, 2}, true);
        EXPECT_THAT(driver.positions, ElementsAre(1, 3));
        EXPECT_THAT(driver.discontinuities, ElementsAre(true, false));
    }
}

}  // namespace
