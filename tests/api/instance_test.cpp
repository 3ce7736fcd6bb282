// The checks of the mp2Demux functions, the rules for outputs, and the settings that change Open and delivery.
#include <gmock/gmock.h>

#include <functional>

#include "tests/support/demuxer.h"
#include "tests/support/ps_writer.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Each refusal is followed by something that still works, so the test also shows that a refused
// call leaves the instance usable.
TEST(Instance, RefusalsGiveTheirMessageAndChangeNothing) {
    Demuxer demuxer;
    mp2dmux_instance_t* instance = demuxer.instance();
    // The call under test runs as the first argument, before the body reads the errors. Taking the
    // list with std::exchange empties it, so each check demands exactly one message of its own,
    // and a stray error from a successful call in between would fail the next check.
    const auto expect_refusal = [&](int32_t result, int32_t failure, const std::string& message) {
        EXPECT_EQ(result, failure) << message;
        EXPECT_THAT(std::exchange(demuxer.host.errors, {}), ElementsAre(message));
    };
    expect_refusal(mp2DemuxPush(instance, 1), -1, "A file is not open");
    expect_refusal(demuxer.open(""), 1, "Invalid filename parameter");
    expect_refusal(demuxer.open(std::string(32768, 'x')), 1, "Unable to handle filename length");
    expect_refusal(demuxer.open("missing.ts"), 1, "Unable to get the file size of file missing.ts");

    ASSERT_EQ(demuxer.open(data_path("mpeg2_mp2.ts")), 0);
    const int32_t parser = demuxer.new_parser();
    Output pushed, direct(Delivery::push_direct), pulled(Delivery::pull);
    ASSERT_EQ(demuxer.add(parser, pushed), 0);
    ASSERT_EQ(demuxer.add(parser, pulled, {.stream_index = 1}), 0);
    const std::string added = "This stream has already been added to this parser in ";
    Output other(Delivery::pull);
    mp2dmux_program_info_struct program;
    expect_refusal(demuxer.open(data_path("mpeg2.m2v")), 1, "A file is already open");
    expect_refusal(mp2DemuxGetProgramInfo(instance, &program, 5), 1, "Invalid program number 5, range is 0 .. 1");
    expect_refusal(mp2DemuxPush(instance, 65), -1, "Invalid parser number");
    // The upper end of the range in the message is itself refused: indices 0 and 1 were added
    // above, and 2 is out.
    expect_refusal(demuxer.add(parser, direct, {.stream_index = 2}), 1, "Invalid stream number, range is 0 .. 2");
    // The message names the mode of the output that already holds the stream, not of the one being
    // added: `other` is a pull output, yet stream 0 reports push mode because `pushed` took it
    // first.
    expect_refusal(demuxer.add(parser, direct), 1, added + "push normal mode");
    expect_refusal(demuxer.add(parser, other), 1, added + "push normal mode");
    expect_refusal(demuxer.add(parser, direct, {.stream_index = 1}), 1, added + "pull mode");

    // Sleep stops both ways of delivery. After waking, all 25 units still arrive, so the refused
    // push has consumed nothing.
    ASSERT_EQ(mp2DemuxSleepParser(instance, parser), 0);
    expect_refusal(mp2DemuxPush(instance, parser), -1, "Sleep mode is active");
    EXPECT_FALSE(pulled.pull());
    ASSERT_EQ(mp2DemuxWakeParser(instance, parser), 0);
    EXPECT_EQ(demuxer.push_all(parser), 0);
    EXPECT_EQ(pushed.units.size(), 25U);

    // The parser made earlier counts towards the limit, so 63 more reach 64. Numbers are handed
    // out in sequence, and 0 is left to mean failure.
    for (int32_t number = 2; number <= 64; ++number) ASSERT_EQ(demuxer.new_parser({.file_buffer_size = 1}), number);
    const mp2dmux_parser_settings settings{};
    expect_refusal(mp2DemuxNewParser(instance, &settings), 0, "The maximum (64) number or parsers have been created");
    // The 64 parsers are not freed one by one; closing is enough for the same instance to open
    // another file.
    mp2DemuxClose(instance);
    EXPECT_EQ(demuxer.open(data_path("mpeg2.m2v")), 0);
    EXPECT_EQ(uint32_t{demuxer.file_info().system_stream_type}, KV_SYSTEM_ELEMENTARY);
}

TEST(Instance, AnOutputThatRefusesFailsThePush) {
    for (const Delivery delivery : {Delivery::push, Delivery::push_direct}) {
        // Both capacities lie below the 25 units that the test above counts in this stream, so the
        // refusal comes once early and once at the very last unit.
        for (const size_t capacity : {3, 24}) {
            Demuxer demuxer;
            ASSERT_EQ(demuxer.open(data_path("mpeg2_mp2.ts")), 0);
            const int32_t parser = demuxer.new_parser();
            Output output(delivery);
            output.capacity = capacity;
            ASSERT_EQ(demuxer.add(parser, output), 0);
            EXPECT_EQ(demuxer.push_all(parser), -1);
            // The failure lasts: a further push on the same parser fails too.
            EXPECT_EQ(mp2DemuxPush(demuxer.instance(), parser), -1);
        }
    }
}

TEST(Instance, ThePolicyDecidesWhetherOpenBuildsAnIndex) {
    // True needs both a successful Open and the index flag, so false covers a failed Open as well
    // as one without an index. In neither case may the host receive an error.
    const auto open_with = [](uint8_t policy, int32_t (*query)(void*)) {
        Demuxer demuxer;
        demuxer.settings.index_policy = policy;
        demuxer.aux.index_build_query = query;
        const int32_t result = demuxer.open(data_path("h264.h264"));
        EXPECT_THAT(demuxer.host.errors, IsEmpty());
        return result == 0 && (demuxer.file_info().flags & KV_FILE_INDEXED) != 0;
    };
    EXPECT_TRUE(open_with(KV_INDEX_POLICY_BUILD, nullptr));
    EXPECT_FALSE(open_with(KV_INDEX_POLICY_FAIL, nullptr));
    // Without a query to call, asking counts as a no; below, a nonzero answer lets the index be
    // built.
    EXPECT_FALSE(open_with(KV_INDEX_POLICY_ASK, nullptr));
    EXPECT_TRUE(open_with(KV_INDEX_POLICY_ASK, [](void*) { return 1; }));
}

TEST(SampleFormat, NalUnitsGetLengthsAndAdtsLosesItsHeader) {
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(data_path("h264_aac.ts")), 0);
    const Data key_frame = demuxer.read({}, {.sample_format_output = 1}).at(0).bytes;
    std::vector<int> types;
    size_t at = 0;
    // Steps from one length field to the next. Only the low two of the four length bytes are read,
    // which suffices for units below 65,536 bytes: a length of 00 00 00 02 moves `at` by 6. The
    // condition keeps the type byte at `at + 4` inside the data.
    for (; at + 4 < key_frame.size(); at += 4 + (key_frame[at + 2] << 8 | key_frame[at + 3]))
        types.push_back(key_frame[at + 4] & 0x1F);
    // Ending exactly at the size proves that the lengths cover the sample with nothing left over.
    EXPECT_EQ(at, key_frame.size());
    // The encoder puts a start code of three bytes before the SEI and the slice.
    EXPECT_THAT(types, ElementsAre(9, 6, 5));

    // Read with the default settings, the frame keeps its ADTS header, which takes 7 bytes when it
    // has no CRC. The sample format must equal the rest in every delivery mode.
    const Data frame = demuxer.read({.stream_index = 1}).at(0).bytes;
    for (const Delivery delivery : {Delivery::push, Delivery::push_direct, Delivery::pull})
        EXPECT_EQ(demuxer.read({.stream_index = 1}, {.sample_format_output = 1}, delivery).at(0).bytes,
                  Data(frame.begin() + 7, frame.end()));
}

}  // namespace
}  // namespace test
