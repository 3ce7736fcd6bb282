/*
 * Tests how a demuxer follows an input file that is still being written. A recording is made in
 * memory, part of it is opened, and rounds of appending bytes, calling mp2DemuxUpdateFilesize and
 * pushing the parser bring out the rest, until a size of -1 declares the file complete. The order
 * within a round matters: bytes first, then the update, then the push. A parser that has run out
 * answers -2 while the file may still grow, and 0 once it is complete. Two of the tests compare
 * the outcome with a second demuxer that opens the finished data in one go.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/demuxer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ts_writer.h"

namespace test {
namespace {

using Messages = std::vector<std::string>;

constexpr int64_t kSecond = 27'000'000;
constexpr int64_t kHour = 3600 * kSecond;
// Time stamps have 33 bits and count at 90 kHz; times 300, this is one turn of their clock in
// ticks of 27 MHz, about 26.5 hours.
constexpr int64_t kClockRange = (int64_t{1} << 33) * 300;
constexpr int kSeconds = 12;
// What a push returns when it has used up the bytes present but more may follow.
constexpr int32_t kAwaitsGrowth = -2;
constexpr int64_t kComplete = -1;

/// A transport stream that shows a clip of one second over and over: video with B pictures, and audio.
Data recording(int64_t start) {
    Demuxer clip;
    EXPECT_EQ(clip.open(data_path("mpeg2_mp2.ts")), 0);
    const std::vector<Unit> pictures = clip.read({.stream_index = 0});
    const Data sound = clip.read({.stream_index = 1}).at(0).bytes;
    // The remainder is taken before the division to 90 kHz, so a time past one turn of the clock
    // starts again at 0.
    const auto stamp = [&](int64_t time) { return PesOptions{.pts = (start + time) % kClockRange / 300}; };

    TsWriter writer;
    writer.program({{2, 0x100}, {3, 0x101}});
    // Runs on over all seconds. Picture times step back at B pictures, but the loop below only
    // moves this forward, so one frame of sound is written for each 648'000 ticks (1152 samples at
    // 48 kHz, 24 ms), behind the first picture that reaches its time.
    int64_t sound_time = 0;
    for (int64_t second = 0; second < kSeconds; ++second) {
        for (const Unit& picture : pictures) {
            const int64_t time = second * kSecond + picture.payload.pts - pictures[0].payload.pts;
            writer.unit(0x100, pes(0xE0, picture.bytes, stamp(time)));
            for (; sound_time <= time; sound_time += kSecond * 1152 / 48'000)
                writer.unit(0x101, pes(0xC0, sound, stamp(sound_time)));
        }
    }
    return writer.data();
}

/// A file of which more and more is written.
struct Recorder {
    explicit Recorder(int64_t start = kHour) : data(recording(start)) { demuxer.settings.growing_file = 1; }

    // Appends from the present end of the file, so size must not be below it: the subtraction is
    // unsigned. The stream is a temporary that is closed at the end of the statement, which puts
    // the bytes in the file before the demuxer is told of them.
    void write_up_to(size_t size) const {
        const size_t written = std::filesystem::file_size(path);
        std::ofstream(path, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(data.data() + written), static_cast<std::streamsize>(size - written));
    }
    // With a size of 0 the demuxer finds out the size of the file itself.
    int32_t update(int64_t size = 0) { return mp2DemuxUpdateFilesize(demuxer.instance(), 0, size); }

    /// Opens the first half, with an output for each stream, and reads it.
    void open_half() {
        write_up_to(data.size() / 2);
        ASSERT_EQ(demuxer.open(path.string()), 0);
        // An empty slot before the parser must not keep it from being resumed.
        const int32_t spare = demuxer.new_parser();
        parser = demuxer.new_parser();
        mp2DemuxFreeParser(demuxer.instance(), spare);
        for (int32_t index = 0; Output & output : outputs) demuxer.add(parser, output, {.stream_index = index++});
        ASSERT_EQ(demuxer.push_all(parser), kAwaitsGrowth);
    }
    /// Writes and reads the rest in pieces that end anywhere.
    void follow_to_the_end() {
        // 7001 bytes are 37 packets of 188 and 45 bytes more, so the cuts wander through the
        // packet instead of keeping to its borders. The last piece is clipped to the end of the
        // data.
        for (size_t size = data.size() / 2; size < data.size();) {
            write_up_to(size = std::min(size + 7001, data.size()));
            ASSERT_EQ(update(), 0);
            ASSERT_EQ(demuxer.push_all(parser), kAwaitsGrowth);
        }
        // Even with the last byte read the parser still waits; this declaration is what turns its
        // end into a final one.
        ASSERT_EQ(update(kComplete), 0);
        ASSERT_EQ(demuxer.push_all(parser), 0);
    }

    Data data;
    TempFolder folder;
    std::filesystem::path path = folder.write("recording.ts", "");
    Output outputs[2];
    // Declared after the folder and the outputs, and therefore destroyed before them, while the
    // file it reads and the places it delivers to still exist.
    Demuxer demuxer;
    int32_t parser = 0;
};

std::vector<int64_t> index_times(Demuxer& demuxer, int32_t stream) {
    std::vector<int64_t> times;
    for (int32_t number = 0; number < mp2DemuxGetIndexCount(demuxer.instance(), 0, stream); ++number) {
        index_entry_struct entry{};
        mp2DemuxGetIndexEntry(demuxer.instance(), 0, stream, &entry, static_cast<uint32_t>(number));
        times.push_back(int64_t{entry.time});
    }
    return times;
}

TEST(GrowingFile, EndsWithTheUnitsTimesAndIndexOfTheFinishedFile) {
    struct Case {
        const char* name;
        int64_t start;
        uint8_t index_in_use;
    };
    // In the last case the clock wraps 9 s into the 12 s. The half opened first holds about 6 s,
    // so the wrap arrives with an update.
    const Case cases[] = {{"without an index", kHour, 0},
                          {"with an index", kHour, 1},
                          {"with a clock that wraps after Open", kClockRange - 9 * kSecond, 0}};
    for (const auto& [name, start, index_in_use] : cases) {
        SCOPED_TRACE(name);
        Recorder recorder(start);
        recorder.demuxer.settings.index_in_use = index_in_use;
        recorder.open_half();
        recorder.follow_to_the_end();

        Demuxer finished;
        finished.settings.index_in_use = index_in_use;
        ASSERT_EQ(finished.open(recorder.path.string()), 0);
        for (int32_t stream = 0; const Output& output : recorder.outputs) {
            Output expected;
            expected.units = finished.read({.stream_index = stream});
            EXPECT_EQ(output.units.size(), expected.units.size());
            EXPECT_EQ(output.joined(), expected.joined());
            EXPECT_EQ(int64_t{recorder.demuxer.format(stream).first_pts}, start);
            EXPECT_EQ(int64_t{recorder.demuxer.format(stream).duration}, int64_t{finished.format(stream).duration});
            EXPECT_EQ(index_times(recorder.demuxer, stream), index_times(finished, stream));
            ++stream;
        }
        EXPECT_NEAR(static_cast<double>(recorder.demuxer.program_info().duration) / kSecond, kSeconds, 0.1);
        EXPECT_EQ(int64_t{recorder.demuxer.file_info().file_size}, std::ssize(recorder.data));
    }
}

TEST(GrowingFile, IsTooShortToOpenAtFirst) {
    Recorder recorder;
    // 300 bytes end within the second packet; 20'000 hold 106 whole ones and are still too few.
    // The sizes rise because write_up_to can only append, and a refused open must leave the
    // instance fit to be opened again.
    for (const size_t size : {0U, 300U, 20'000U}) {
        recorder.write_up_to(size);
        EXPECT_EQ(recorder.demuxer.open(recorder.path.string()), 2) << size;
    }
    recorder.open_half();
}

TEST(GrowingFile, HoldsBackItsLastPacketAlsoOverAnUpdateThatBringsNothing) {
    Recorder recorder;
    recorder.open_half();
    Output pieces;
    const int32_t parser = recorder.demuxer.new_parser();
    recorder.demuxer.add(parser, pieces, {.unparsed = 1});
    recorder.write_up_to(recorder.data.size());
    const auto count_after_update = [&](int64_t size, int32_t end) {
        EXPECT_EQ(recorder.update(size), 0);
        EXPECT_EQ(recorder.demuxer.push_all(parser), end);
        return pieces.units.size();
    };
    // The whole file is there, yet its last packet is kept back, as more could still follow. An
    // update without growth must not release it; declaring the file complete releases exactly this
    // one.
    const size_t held_back = count_after_update(0, kAwaitsGrowth);
    EXPECT_EQ(count_after_update(0, kAwaitsGrowth), held_back);
    EXPECT_EQ(count_after_update(kComplete, 0), held_back + 1);
}

TEST(GrowingFile, FailsWhenItsFileIsGoneOrItsTimesNeedAnIndexThatIsForbidden) {
    // The wrap lies behind the half opened first, so Open succeeds under the policy, and it is the
    // update that would need an index. It has to fail and leave the duration as it was.
    Recorder recorder(kClockRange - 9 * kSecond);
    recorder.demuxer.settings.index_policy = KV_INDEX_POLICY_FAIL;
    recorder.open_half();
    const int64_t duration = recorder.demuxer.format(0).duration;
    recorder.write_up_to(recorder.data.size());
    EXPECT_EQ(recorder.update(), 1);
    EXPECT_EQ(int64_t{recorder.demuxer.format(0).duration}, duration);

    mp2DemuxFreeParser(recorder.demuxer.instance(), recorder.parser);
    std::filesystem::remove(recorder.path);
    EXPECT_EQ(recorder.update(), 1);
    EXPECT_EQ(recorder.demuxer.host.errors, Messages{"Unable to get the size of the input file"});
}

TEST(GrowingFile, TakesTheHostsSizeAndBuildsAnewAnIndexThatCannotBeContinued) {
    const Data data = recording(kHour);
    MemoryFile whole(data);
    Demuxer finished;
    finished.settings.index_in_use = 1;
    ASSERT_EQ(finished.open(whole), 0);

    // The first 500 packets, cut at the border of a packet.
    MemoryFile file(Data(data.begin(), data.begin() + 188 * 500));
    Demuxer demuxer;
    demuxer.settings.index_in_use = 1;
    ASSERT_EQ(demuxer.open(file), 0);
    file.bytes = data;
    // Behind the host's callbacks neither 0 nor -1 is accepted: the host has to state the size.
    // Both refusals leave the instance usable for the update that follows.
    EXPECT_EQ(mp2DemuxUpdateFilesize(demuxer.instance(), 0, 0), 1);
    EXPECT_EQ(mp2DemuxUpdateFilesize(demuxer.instance(), 0, kComplete), 1);
    EXPECT_EQ(demuxer.host.errors,
              (Messages{"Invalid 0 file size", "A file size of -1 is not supported in external io mode"}));
    EXPECT_EQ(mp2DemuxUpdateFilesize(demuxer.instance(), 0, file.size()), 0);
    EXPECT_EQ(index_times(demuxer, 0), index_times(finished, 0));
    EXPECT_EQ(listing(demuxer.read({})), listing(finished.read({})));
}

TEST(GrowingFile, AFileDeclaredCompleteMakesTheNextOpenOfTheInstanceAnOrdinaryOne) {
    Recorder recorder;
    recorder.open_half();
    recorder.follow_to_the_end();
    Demuxer& demuxer = recorder.demuxer;
    mp2DemuxClose(demuxer.instance());

    ASSERT_EQ(demuxer.open(recorder.path.string()), 0);
    Output again;
    const int32_t parser = demuxer.new_parser();
    demuxer.add(parser, again, {.stream_index = 1});
    // Nothing in this test resets growing_file, so an end of 0 instead of kAwaitsGrowth has to
    // come from the declaration made before the close.
    EXPECT_EQ(demuxer.push_all(parser), 0);
    EXPECT_EQ(again.joined(), recorder.outputs[1].joined());
}

TEST(GrowingFile, AFileThatWasNotOpenedAsGrowingKeepsItsSize) {
    Recorder recorder;
    recorder.demuxer.settings.growing_file = 0;
    recorder.write_up_to(recorder.data.size() / 2);
    ASSERT_EQ(recorder.demuxer.open(recorder.path.string()), 0);
    recorder.write_up_to(recorder.data.size());
    // The update reports success although it changes nothing.
    EXPECT_EQ(recorder.update(), 0);
    EXPECT_EQ(int64_t{recorder.demuxer.file_info().file_size}, std::ssize(recorder.data) / 2);
}

}  // namespace
}  // namespace test
