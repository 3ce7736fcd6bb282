/*
 * Tests the index that holds a position and a time for each unit of a stream: building it, reading
 * it entry by entry, saving it, and opening a file with a stored one. The helpers at the top put
 * stored indexes together field by field, in the present format (a file header, then blocks that
 * hold entries or name another file) and in an older one, so that a test can vary a single value.
 * The StoredIndex fixture hands such bytes to Open along with a small transport stream. Times are
 * compared in ticks of 27 MHz, against the stream's own time stamps where it has some.
 */
#include <gmock/gmock.h>

#include "tests/support/hevc_writer.h"
#include "tests/support/hex.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace test {
namespace {

using testing::ElementsAre;

constexpr int64_t kFirstTime = Recording::kFirstTime;
constexpr uint16_t kVideoPid = Recording::kVideoPid;
constexpr uint16_t kAudioPid = Recording::kAudioPid;

// The flags of a stored entry.
constexpr uint32_t kTimed = 0xC0000000;
// These two flags tell the unit of a stored time. With this one it is taken as it is, even if
// kIn90kHz is set too; with kIn90kHz alone it is multiplied by 300; with neither it counts at 10
// MHz and is multiplied by 2.7 and rounded.
constexpr uint32_t kIn27MHz = 0x10000000;
constexpr uint32_t kIn90kHz = 0x08000000;
constexpr uint32_t kIPicture = 2;

// Without an index the count gives an empty vector, which tests use to see that none exists.
std::vector<index_entry_struct> entries_of(Demuxer& demuxer, int32_t stream = 0) {
    std::vector<index_entry_struct> entries(mp2DemuxGetIndexCount(demuxer.instance(), 0, stream));
    for (uint32_t number = 0; number < entries.size(); ++number)
        EXPECT_EQ(mp2DemuxGetIndexEntry(demuxer.instance(), 0, stream, &entries[number], number), 0);
    return entries;
}

std::vector<int64_t> times_of(Demuxer& demuxer, int32_t stream = 0) {
    std::vector<int64_t> times;
    for (const index_entry_struct& entry : entries_of(demuxer, stream)) times.push_back(int64_t{entry.time});
    return times;
}

Data save(Demuxer& demuxer) {
    Fifo saved(Fifo::Role::sink);
    // The result is checked with EXPECT because gtest's ASSERT macros need a function that returns
    // void.
    EXPECT_EQ(mp2DemuxSaveIndex(demuxer.instance(), &saved.stream), 0);
    return saved.bytes;
}

/// Little-endian.
Data field(size_t size, uint64_t value) {
    Data bytes(size);
    // Bytes past the eighth stay 0, so a large size also pads: field(238, pid) is the pid and 230
    // zeros. The limit also keeps the shift below 64 bits. A value too big for its size loses its
    // upper bytes.
    for (size_t at = 0; at < std::min(size, sizeof value); ++at) bytes[at] = static_cast<uint8_t>(value >> 8 * at);
    return bytes;
}

// The last number is the length of the name in bytes with its closing zero, 2 for the "x" used
// here. The number of blocks is only stated: the caller has to append as many, or fewer to provoke
// an error.
Data file_header(uint16_t blocks, uint16_t version = 256) {
    return join({ascii("KVIDX_FILE_HDRID"), field(8, version), field(4, 5), field(2, blocks), field(2, 2), {'x', 0}});
}

// The 32 is the size of one entry as entry() writes it. The pid fills the first two of its six
// bytes. The lengths 5 and 4 near the end belong to two variable parts, which the 9 bytes of
// filler stand for; in a saved index these are the format and the decoder configuration.
Data block_header(uint16_t pid, uint64_t count, uint16_t kind = 1, uint32_t entry_version = 256) {
    return join({ascii("KVIDX_INDX_HDRID"), field(2, 256), field(2, kind), field(4, entry_version), field(4, 32),
                 field(8, count), field(4, 7), field(6, 0), field(6, pid), field(2, 5), field(2, 4), filler(9)});
}

Data entry(uint32_t flags, int64_t position, int64_t time, uint32_t offset = 0) {
    return join({field(4, flags), field(4, offset), field(8, position), field(8, time), field(8, time)});
}

// The length counts bytes and not characters, so a wide name of five characters states 10. The top
// bit of the flags marks the name as wide.
Data external_block(const Data& name, bool is_wide = false) {
    return join(
        {ascii("KVIDX_INDX_EXTID"), field(2, 256), field(4, is_wide ? 0x80000000 : 0), field(2, name.size()), name});
}

// The size counts the whole header, 4 + 4 + 8 + 238 = 254 bytes. Another value changes only what
// the header claims, not how long it is.
Data legacy_video_header(uint32_t pid, uint32_t size = 254) {
    return join({ascii("VINF"), field(4, size), field(8, 3), field(238, pid)});
}

// Here 4 + 4 + 4 + 196 = 208 bytes make up the whole header.
Data legacy_audio_header(uint32_t stream_id, uint32_t size = 208) {
    return join({ascii("AINF"), field(4, size), field(4, 2), field(196, stream_id)});
}

std::vector<int64_t> delivered_times(Demuxer& demuxer, int32_t stream) {
    std::vector<int64_t> times;
    for (const Unit& unit : demuxer.read({.stream_index = stream})) times.push_back(int64_t{unit.payload.pts});
    return times;
}

/// How far the times of units are from the time stamps of the same units at most, over wraps of the clock too.
int64_t largest_difference(const std::vector<int64_t>& times, const std::vector<int64_t>& stamps) {
    constexpr int64_t kTurn = Recording::kClockTurn * 300;
    EXPECT_EQ(times.size(), stamps.size());
    int64_t largest = 0;
    for (size_t at = 0; at < std::min(times.size(), stamps.size()); ++at) {
        // Brings the difference into the half turn on either side of 0, so that times before and
        // after a wrap compare as neighbours. A difference of kTurn - 5 becomes kTurn / 2 - 5
        // after the second remainder and -5 in the end. Adding kTurn first keeps the operand
        // positive, as % keeps the sign of a negative one.
        const int64_t difference = ((times[at] - stamps[at]) % kTurn + kTurn + kTurn / 2) % kTurn - kTurn / 2;
        largest = std::max(largest, std::abs(difference));
    }
    return largest;
}

/// HEVC at 5 Hz: an IDR picture and then only B pictures, in groups of four of which the last is shown first, more
/// than half a second early. Each picture's order count is the number of frames until it is shown.
struct HevcPyramid {
    static constexpr int kGroups = 10;
    static constexpr int64_t kPeriod = 27'000'000 / 5;

    HevcPyramid() {
        using namespace hevc;
        const Data parameter_sets = join({Vps{}, Sps{.time_scale = 5}, Pps{}});
        add(join({parameter_sets, Slice{.type = kIdr, .slice_type = kI}}), 0);
        // Within a group, place 4 is decoded first and shown last. Only the low four bits of the
        // order count are written, so the 16 of group 3 becomes 0. From one picture to the next
        // the count moves by 5 at most, less than half of 16, which lets a decoder recover the
        // full number.
        for (unsigned group = 0; group < kGroups; ++group)
            for (const unsigned place : {4, 2, 1, 3})
                add(Slice{.slice_type = kB, .lsb = (4 * group + place) % 16}, 4 * group + place);
    }

    // Writes the picture twice: bare, where its order count is all that tells its place, and in a
    // PES packet with a time stamp that says the same. Both count from the IDR picture at 0.
    void add(const Data& picture, unsigned order_count) {
        elementary += picture;
        const int64_t time = kFirstTime + order_count * kPeriod;
        ts.unit(kVideoPid, pes(0xE0, picture, {.pts = time / 300}));
        order_counts.push_back(order_count);
    }

    Data elementary;
    // Initialized before the constructor's body runs, so the program tables precede the first
    // picture.
    TsWriter ts = std::move(TsWriter().program({{0x24, kVideoPid}}));
    // In decoding order, as the entries of an index are: 0, 4, 2, 1, 3, 8 and so on.
    std::vector<int64_t> order_counts;
};

/// With an index built or loaded, each unit is delivered at the time that its stream gives it, as it is without.
TEST(Index, KeepsTheTimeStampOfEachUnit) {
    constexpr int64_t kGap = 27'000'000 * 6 / 5;
    std::vector<std::pair<const char*, Data>> cases = {{"B pictures only", HevcPyramid().ts.data()}};
    // The third letter of the name selects the variant below: g for the gap, c for the cut group
    // and w for the wrap.
    for (const char* name : {"a gap", "a cut last group", "a wrap of the clock"}) {
        TsWriter ts;
        ts.program({{2, kVideoPid}, {3, kAudioPid}});
        // 45'000 ticks of 90 kHz put the start half a second before the wrap, so that the clock
        // turns over within the six groups.
        const int64_t first_time = name[2] == 'w' ? (Recording::kClockTurn - 45'000) * 300 : kFirstTime;
        Recording recording(ts, first_time);
        recording.add_groups(6);
        // A second recording in the same stream. It begins 1.2 s after the 24 pictures of the
        // first have ended.
        if (name[2] == 'g') Recording(ts, first_time + 24 * kFramePeriod + kGap).add_groups(6);
        if (name[2] == 'c') recording.add_pictures(2);
        cases.emplace_back(name, ts.data());
    }
    for (auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        MemoryFile file(bytes);
        Demuxer plain;
        // The reference: with no index in use, this instance delivers the times that the stream
        // itself gives.
        plain.settings.skip_index = 1;
        ASSERT_EQ(plain.open(file), 0);
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);
        ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
        // The index goes from the second instance to the third as saved bytes, so a time that is
        // lost in saving or loading shows up in the last comparison.
        Fifo stored;
        stored.bytes = save(demuxer);
        Demuxer loaded;
        ASSERT_EQ(loaded.open(file, "input", &stored.stream), 0);

        for (int32_t stream = 0; stream < static_cast<int32_t>(plain.program_info().stream_count); ++stream) {
            SCOPED_TRACE(stream);
            const std::vector<int64_t> stamps = delivered_times(plain, stream);
            EXPECT_EQ(largest_difference(delivered_times(demuxer, stream), stamps), 0);
            EXPECT_EQ(largest_difference(times_of(demuxer, stream), stamps), 0);
            EXPECT_EQ(largest_difference(delivered_times(loaded, stream), stamps), 0);
        }
    }
}

TEST(Index, TimesAUnitWhoseTimeStampIsDamagedByTheOthers) {
    TsWriter ts;
    ts.program({{2, kVideoPid}, {3, kAudioPid}});
    Recording(ts).add_groups(6);
    MemoryFile file(ts.data());
    Demuxer plain;
    plain.settings.skip_index = 1;
    ASSERT_EQ(plain.open(file), 0);
    // Read before the bytes are changed, so these are the undamaged times.
    const std::vector<int64_t> stamps = delivered_times(plain, 0);

    // The P picture of the third group comes 10 s late.
    const Data start = {0, 0, 1, 0xE0};
    auto pes = file.bytes.begin();
    // Stops at the tenth PES packet of the video, which has number 9 in decoding order. With
    // groups of four, numbers 8 to 11 are the third group and 9 is its P picture. The search
    // starts one byte further each time so as not to find the same packet again.
    for (int count = 0; count < 10; ++count) pes = std::search(pes + 1, file.bytes.end(), start.begin(), start.end());
    BitWriter late;
    write_time(late.bits(4, 2), (stamps[9] + 10 * 27'000'000) / 300);
    // The time stamp follows the 9 fixed bytes of a PES header. It is overwritten in place, which
    // leaves the size of the file and all positions as they were.
    std::ranges::copy(late.data(), pes + 9);
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    EXPECT_EQ(times_of(demuxer), stamps);
    EXPECT_EQ(delivered_times(demuxer, 0), stamps);
}

TEST(Index, PresentsPicturesWithoutTimeStampsByTheirOrderCounts) {
    const HevcPyramid pyramid;
    MemoryFile file(pyramid.elementary);
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    // An elementary stream has no clock, so its times start at 0, and dividing them by the period
    // yields the order counts themselves.
    std::vector<int64_t> places = times_of(demuxer);
    for (int64_t& place : places) place /= HevcPyramid::kPeriod;
    EXPECT_EQ(places, pyramid.order_counts);
}

/// Three groups of pictures with their sound, to be opened with a stored index.
class StoredIndex : public testing::Test {
protected:
    StoredIndex() {
        TsWriter ts;
        ts.program({{2, kVideoPid}, {3, kAudioPid}});
        Recording(ts).add_groups(3);
        file.bytes = ts.data();
    }

    // Can be called repeatedly: it closes what was open and clears the errors, so that those found
    // afterwards belong to this call alone. The Fifo ends with this function, so the index has to
    // be read completely within Open.
    int32_t open_with(const Data& index) {
        mp2DemuxClose(demuxer.made);
        demuxer.host.errors.clear();
        Fifo stored(Fifo::Role::source, 16);
        stored.bytes = index;
        return demuxer.open(file, "input", &stored.stream);
    }

    MemoryFile file;
    Demuxer demuxer;
};

TEST(Index, OrdersPicturesThatHaveNoTimeStamps) {
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(data_path("h264.h264")), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    std::vector<int64_t> places = times_of(demuxer);
    for (int64_t& place : places) place /= kFramePeriod;
    // The entries are in decoding order and the numbers tell when each is shown: the second
    // picture decoded is shown fourth, after the two B pictures that follow it.
    EXPECT_THAT(places, ElementsAre(0, 3, 1, 2, 5, 4, 6, 9, 7, 8, 11, 10, 12, 15, 13, 14, 17, 16, 18, 19));
}

TEST(Index, TimesFramesThatStateNoDuration) {
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(data_path("dts.m2ts")), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    const std::vector<int64_t> times = times_of(demuxer);
    // Keeps the loop below from passing on an index with hardly any entries.
    ASSERT_GT(times.size(), 5);
    // A frame has 512 samples at 48 kHz, which makes 288'000 ticks.
    for (size_t at = 1; at < times.size(); ++at) EXPECT_EQ(times[at] - times[at - 1], 512 * 27'000 / 48);
}

TEST(Index, FollowsTheFrameRateExtension) {
    MemoryFile file(read_file(data_path("mpeg2.m2v")));
    // The last byte of the sequence extension holds the divisor of the frame rate, less one.
    // Setting it to 4 divides the rate by 5, so 20 pictures last five times as long. A changed
    // extension no longer matches the pattern, which ends the loop.
    const Data extension = from_hex("000001b5 148a0001 0000");
    while (const auto found = std::ranges::search(file.bytes, extension)) found.back() = 4;
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    EXPECT_EQ(int64_t{demuxer.format(0).duration}, 20 * 5 * kFramePeriod);
}

TEST(Index, LeavesTheStreamsAsTheyWereWhenItIsAborted) {
    // Static, so that the lambda needs no capture and converts to the plain function pointer of
    // the callback. The answer is yes just when the count reaches 0: from 0 it goes negative, and
    // neither Open nor the later attempt is aborted, while 10 aborts at the tenth question.
    static int questions_left = 0;
    Demuxer demuxer;
    demuxer.aux.abort_query = [](void* /*context*/) -> int32_t { return --questions_left == 0; };
    ASSERT_EQ(demuxer.open(data_path("mpeg2_mp2.ts")), 0);
    // Makes sure that the aborted attempt starts without an index, whatever Open has done.
    mp2DemuxFreeIndex(demuxer.instance());
    const int64_t first_time = demuxer.format(0).first_pts;
    questions_left = 10;
    EXPECT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 1);
    EXPECT_TRUE(entries_of(demuxer).empty());
    EXPECT_EQ(int64_t{demuxer.format(0).first_pts}, first_time);
    EXPECT_EQ(demuxer.read({}).size(), 25);

    demuxer.host.progress.clear();
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    EXPECT_TRUE(std::ranges::is_sorted(demuxer.host.progress));
    EXPECT_GT(demuxer.host.progress.size(), 10);
    // 25 is the first number past the last entry. Once the index is freed, even 0 is refused, with
    // a different message.
    index_entry_struct beyond{};
    EXPECT_EQ(mp2DemuxGetIndexEntry(demuxer.instance(), 0, 0, &beyond, 25), 1);
    mp2DemuxFreeIndex(demuxer.instance());
    EXPECT_EQ(mp2DemuxGetIndexEntry(demuxer.instance(), 0, 0, &beyond, 0), 1);
    EXPECT_THAT(demuxer.host.errors,
                ElementsAre("Invalid index number, range is 0 .. 25", "No index has been created for this stream"));
}

TEST(Index, IsSavedToTheByte) {
    TsWriter ts;
    ts.program({{2, kVideoPid}});
    Recording(ts).add_pictures();
    MemoryFile file(ts.data());
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file, "a.ts"), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);

    const auto* format = demuxer.format(0).format_block->bytes;
    // The header states one block and a name of 5 bytes, "a.ts" and its zero. The block states 4
    // entries of 32 bytes, 0x68 = 104 bytes of format and 0x16 = 22 of decoder configuration. The
    // first entry has the flags 0xD0000132, offset 18 (4 bytes of transport header and 14 of PES
    // header) and position 0x178 = 376, behind two packets of 188 bytes. Its time, stored twice,
    // is 27'000'000. The others follow in decoding order, at 3, 1 and 2 frames after it.
    const Data expected = join({
        ascii("KVIDX_FILE_HDRID"),
        from_hex("0001 0000 00000000 05000000 0100 0500 612e747300"),
        ascii("KVIDX_INDX_HDRID"),
        from_hex("0001 0100 00010000 20000000 0400000000000000 07000000 03000000 0100 0001 e0 00 0000 6800 1600"),
        Data(format, format + 104),
        from_hex("000001b3 04003023 ffffe018 000001b5 148a0001 0000"),
        from_hex("320100d0 12000000 7801000000000000 c0fc9b0100000000 c0fc9b0100000000"),
        from_hex("040100d0 12000000 1408000000000000 006dcd0100000000 006dcd0100000000"),
        from_hex("080100d0 63000000 040b000000000000 8077ac0100000000 8077ac0100000000"),
        from_hex("080100d0 63000000 c00b000000000000 40f2bc0100000000 40f2bc0100000000"),
    });
    EXPECT_EQ(save(demuxer), expected);
}

TEST(Index, IsSavedUnderAWideName) {
    MemoryFile file(read_file(data_path("layer3.mp3")));
    const external_io_settings io = file.external_io();
    Demuxer demuxer;
    demuxer.settings = {.external_io = 1, .external_io_settings_ptr = &io};
    const uint16_t name[] = {0x3B1, 0};
    ASSERT_EQ(mp2DemuxOpenW(demuxer.instance(), nullptr, name), 0);
    // Leaves a file header with 0 blocks, in which the name is all that varies. Its length of 4
    // counts the bytes of two UTF-16 units.
    mp2DemuxFreeIndex(demuxer.instance());
    EXPECT_EQ(save(demuxer),
              join({ascii("KVIDX_FILE_HDRID"), from_hex("0001 0000 00000080 00000000 0000 0400 b1030000")}));
}

TEST(Index, TellsWhyItCannotBeSaved) {
    static int writes_left = 0;
    // Takes the first writes_left calls in full and then reports 0 bytes written, as a full disk
    // might.
    bufstream output{.copy_bytes = [](bufstream*, uint8_t*, uint32_t count) { return writes_left-- > 0 ? count : 0; }};
    Demuxer demuxer;
    EXPECT_EQ(mp2DemuxSaveIndex(demuxer.instance(), &output), 1);
    ASSERT_EQ(demuxer.open(data_path("h264.h264")), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    EXPECT_EQ(mp2DemuxSaveIndex(demuxer.instance(), nullptr), 1);
    // Saving this file makes one write for each part, from the file header to the first entry, so
    // the allowance of 0 to 5 writes fails at each part in turn and gives the six messages in
    // their order.
    for (int writes = 0; writes < 6; ++writes) {
        writes_left = writes;
        EXPECT_EQ(mp2DemuxSaveIndex(demuxer.instance(), &output), 1);
    }
    EXPECT_THAT(
        demuxer.host.errors,
        ElementsAre("A file is not open", "Invalid idx_bs parameter", "Unable to write index file header to bufstream",
                    "Unable to write index filename to bufstream", "Unable to write stream index header to bufstream",
                    "Unable to write video stream format data to bufstream",
                    "Unable to write stream decoder config data to bufstream",
                    "Unable to write index entry to bufstream"));
}

TEST_F(StoredIndex, IsSavedAgainAsItWasLoaded) {
    ASSERT_EQ(demuxer.open(file), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    const Data saved = save(demuxer);
    const int64_t duration = demuxer.program_info().duration;
    // Cleared so that the single message expected below proves that the index was read and not
    // built again.
    demuxer.host.infos.clear();
    ASSERT_EQ(open_with(saved), 0);
    EXPECT_THAT(demuxer.host.infos, ElementsAre("Reading index..."));
    EXPECT_EQ(uint32_t{demuxer.file_info().flags}, KV_FILE_INDEXED);
    EXPECT_EQ(int64_t{demuxer.program_info().duration}, duration);
    EXPECT_EQ(save(demuxer), saved);

    // An index cut off at some point, or empty, is refused with exactly one error. A cut between
    // two blocks is noticed too, because the file header states how many there are.
    for (size_t size = 0; size < saved.size(); size += 7) {
        EXPECT_EQ(open_with({saved.data(), saved.data() + size}), 1);
        EXPECT_EQ(demuxer.host.errors.size(), 1);
    }
}

TEST_F(StoredIndex, ConvertsTimesAndPassesOverForeignBlocks) {
    // The first block belongs to no stream of the file and is passed over by its count, 2 * 32 =
    // 64 bytes. The second is of another kind and is passed over too, although its entry version
    // is unknown. Of the four audio entries, the one without a time reads as -1, 90'000 * 300
    // gives 27'000'000, 10'240'001 * 2.7 is rounded to 27'648'003, and the last is taken as it is.
    ASSERT_EQ(
        open_with(join({file_header(3), block_header(0x555, 2), filler(64), block_header(kVideoPid, 1, 2, 999),
                        filler(32), block_header(kAudioPid, 4), entry(0, 0, 77), entry(kTimed | kIn90kHz, 0, 90'000),
                        entry(kTimed, 0, 10'240'001), entry(kTimed | kIn27MHz | kIn90kHz, 0, 28'296'000)})),
        0);
    // The video has no block that counts, so it is dropped and the audio becomes stream 0.
    ASSERT_EQ(uint32_t{demuxer.program_info().stream_count}, 1);
    EXPECT_THAT(times_of(demuxer), ElementsAre(-1, 27'000'000, 27'648'003, 28'296'000));
    EXPECT_EQ(int64_t{demuxer.format(0).first_pts}, kFirstTime);
    EXPECT_EQ(int64_t{demuxer.format(0).duration}, 3 * kAudioFramePeriod);
}

TEST_F(StoredIndex, DropsASharedStreamFromAllItsPrograms) {
    TsWriter ts;
    // Both programs share both streams but list them in opposite order. Only the video has a
    // block, so the audio has to go from each, and in the second program the video moves from
    // place 1 to place 0.
    ts.sections(0, pat({{1, 0x20}, {2, 0x21}}));
    ts.sections(0x20, pmt(1, kVideoPid, {{2, kVideoPid}, {3, kAudioPid}}));
    ts.sections(0x21, pmt(2, kVideoPid, {{3, kAudioPid}, {2, kVideoPid}}));
    Recording(ts).add_groups(3);
    file.bytes = ts.data();
    ASSERT_EQ(open_with(join({file_header(1), block_header(kVideoPid, 1), entry(kTimed | kIn27MHz, 0, kFirstTime)})),
              0);
    for (const int32_t program : {0, 1}) {
        EXPECT_EQ(uint32_t{demuxer.program_info(program).stream_count}, 1);
        EXPECT_EQ(uint32_t{demuxer.format(0, program).pid}, kVideoPid);
    }
}

TEST_F(StoredIndex, TakesBlocksFromOtherFiles) {
    // More than the buffer that such a file is read through.
    constexpr int kCount = 3000;
    Data video = block_header(kVideoPid, kCount);
    for (int number = 0; number < kCount; ++number)
        video += entry(kTimed | kIn27MHz | kIPicture, number, kFirstTime + number * kFramePeriod);
    const Data audio = join({block_header(kAudioPid, 1), entry(kTimed | kIn27MHz, 0, 5)});
    const TempFolder folder;
    const auto write = [&](const char* name, const Data& block) {
        return folder.write(name, std::string(block.begin(), block.end()));
    };
    Data wide_name;
    for (const char16_t character : write("audio", audio).u16string()) wide_name += field(2, character);

    // The second file holds a header that announces nine entries but none of them. That must not
    // matter, since its pid does not occur in the input.
    ASSERT_EQ(open_with(join({file_header(3), external_block(ascii(write("video", video).string())),
                              external_block(ascii(write("foreign", block_header(0x555, 9)).string())),
                              external_block(wide_name, true)})),
              0);
    EXPECT_EQ(times_of(demuxer).at(kCount - 1), kFirstTime + (kCount - 1) * kFramePeriod);
    EXPECT_THAT(times_of(demuxer, 1), ElementsAre(5));
}

TEST_F(StoredIndex, MayHaveTheOlderFormat) {
    Demuxer plain;
    ASSERT_EQ(plain.open(file), 0);
    const std::vector<Unit> pictures = plain.read({.stream_index = 0});
    const std::vector<Unit> frames = plain.read({.stream_index = 1});
    // Pictures are listed as they are shown.
    Data video = legacy_video_header(kVideoPid);
    // Maps a place on the screen to a picture in decoding order: a group is decoded as I, P, B, B
    // and shown as I, B, B, P, so place 1 is picture 2 and place 3 is picture 1. Each entry takes
    // 8 + 2 + 14 + 8 = 32 bytes.
    for (size_t place = 0; place < pictures.size(); ++place) {
        constexpr size_t kNumbers[] = {0, 2, 3, 1};
        constexpr uint8_t kTypes[] = {1, 3, 3, 2};
        const payload_info_struct& unit = pictures[place / 4 * 4 + kNumbers[place % 4]].payload;
        video +=
            join({field(8, unit.packet_position), {1, kTypes[place % 4]}, field(14, place % 4), field(8, unit.pts)});
    }
    Fifo audio;
    audio.bytes = legacy_audio_header(0xC0);
    // The first two frames of a PES packet begin in one transport packet.
    for (size_t number = 0; const Unit& frame : frames)
        audio.bytes += join({field(8, frame.payload.packet_position), field(4, number++ % 4 == 1 ? 2 : 1),
                             field(8, frame.payload.pts)});
    // In this format each kind of stream has an index of its own. The video's comes through Open
    // and the audio's through this setting.
    demuxer.settings.legacy_index_bs = &audio.stream;

    // The older format states no number of entries, so they go on to the end of the data. The 31
    // bytes of filler are one short of an entry and must be ignored.
    ASSERT_EQ(open_with(join({video, filler(31)})), 0);
    EXPECT_EQ(listing(demuxer.read({.stream_index = 0})), listing(pictures));
    EXPECT_EQ(listing(demuxer.read({.stream_index = 1})), listing(frames));
    EXPECT_EQ(int64_t{demuxer.format(0).duration}, 12 * kFramePeriod);

    for (const auto& [stream, wanted, expected] :
         {std::tuple{0, &pictures[6], &pictures[4]}, {1, &frames[10], &frames[10]}}) {
        Output output(Delivery::pull);
        mp2dmux_seek_settings seek{demuxer.new_parser(), 0, stream, wanted->payload.pts};
        ASSERT_EQ(demuxer.add(seek.parser, output, {.stream_index = stream}), 0);
        ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0);
        ASSERT_TRUE(output.pull());
        EXPECT_EQ(listing(output.units), listing({*expected}));
    }
}

TEST_F(StoredIndex, IsRefusedWhenItIsMalformed) {
    const Data header = file_header(1);
    // Most cases differ from a valid index in one value. A count of UINT64_MAX must end with the
    // data and not in an attempt to reserve that much. 2^59 entries of 32 bytes are 2^64 bytes,
    // which wraps to 0 in 64 bits, and passing over them must fail all the same. Three bytes
    // cannot be a wide name. 0x10000 + kVideoPid would match the video if it were cut to 16 bits.
    const std::pair<Data, const char*> cases[] = {
        {filler(300), "Unknown index file"},
        {file_header(0, 257), "Cannot handle the index format version"},
        {header, "Unexpected EOF while reading from index bufstream"},
        {join({header, filler(16)}), "Unknown index identifier"},
        {join({header, block_header(kVideoPid, 0, 1, 257)}), "Cannot handle the index au format version"},
        {join({header, block_header(kVideoPid, UINT64_MAX), entry(0, 0, 0)}),
         "Unable to read a kvidx_au_entry_t structure from index bufstream"},
        {join({header, block_header(0x555, uint64_t{1} << 59)}), "Unable to read 16 bytes from index bufstream"},
        {join({header, external_block({})}), "Invalid external name length"},
        {join({header, external_block(ascii("no such file"))}), "Unable to open external index file"},
        {join({header, external_block(ascii("odd"), true)}), "Unable to open external index file"},
        {legacy_video_header(kVideoPid, 253), "Unkown video index header size"},
        {legacy_video_header(0x10000 + kVideoPid), "Unknown video index stream"},
        {legacy_audio_header(0xC0, 0), "Unkown audio index header size"},
        {legacy_audio_header(0xC1), "Unknown audio index stream"},
    };
    for (const auto& [index, message] : cases) {
        EXPECT_EQ(open_with(index), 1);
        // Exactly one message: a failure must not set off further ones.
        EXPECT_THAT(demuxer.host.errors, ElementsAre(message));
    }
}

// The sanitizers are the judges here.
TEST_F(StoredIndex, MayHoldAnyTimesAndPositions) {
    // Six positions with six times each make the 36 entries that the block headers below state.
    constexpr int64_t kExtremes[] = {INT64_MAX, 0, INT64_MIN, kFirstTime, -1, INT64_MAX / 2};
    Data entries;
    Data legacy = legacy_video_header(kVideoPid);
    for (uint32_t flags = 0; const int64_t position : kExtremes) {
        for (const int64_t time : kExtremes) {
            ++flags;
            // The remainder picks the unit of the time: 0 for 10 MHz, one kIn90kHz for 90 kHz, and
            // two of them, which equal kIn27MHz. The running number fills the low bits with
            // changing flags.
            entries += entry(kTimed | (flags % 3) * kIn90kHz | flags, position, time, UINT32_MAX);
            legacy += join({field(8, position), field(1, flags), field(15, flags % 4), field(8, time)});
        }
    }
    for (const Data& index :
         {join({file_header(2), block_header(kVideoPid, 36), entries, block_header(kAudioPid, 36), entries}), legacy}) {
        ASSERT_EQ(open_with(index), 0);
        for (int32_t stream = 0; stream < static_cast<int32_t>(demuxer.program_info().stream_count); ++stream) {
            Output output;
            const int32_t parser = demuxer.new_parser();
            ASSERT_EQ(demuxer.add(parser, output, {.stream_index = stream}), 0);
            for (const int64_t time : times_of(demuxer, stream)) {
                mp2dmux_seek_settings seek{parser, 0, stream, time};
                // The result is ignored, since a seek to such a time may well fail. What counts is
                // that the parser can still be pushed to a regular end afterwards.
                mp2DemuxSeekTime(demuxer.instance(), &seek);
                EXPECT_EQ(demuxer.push_all(parser), 0);
            }
        }
    }
}

}  // namespace
}  // namespace test
