// However the bytes come in and go out, a stream gets the same payloads.
#include "tests/api/splitter/rig.h"
#include "tests/support/audio_writer.h"

namespace test::splitter {
namespace {

// One input for every mode, with what must come out of it. The "elementary" row fills only the
// first three fields, so its `times` stay empty and no piece of it may carry a time stamp.
struct Sample {
    const char* name;
    Data file;
    /// Of the first stream.
    Data payload;
    // At 90 kHz, one for each payload that was wrapped, in file order.
    std::vector<int64_t> times;
    // Picks the stream in stream mode, where nothing is chosen by index: a PID or a stream id,
    // depending on the container. `output` is filled in by the test that uses it.
    mpgdmux_sm_stream_settings ids;
};

/// `wrap` puts one payload with its time stamp into the container.
template <typename Wrap>
Sample sample(const char* name, mpgdmux_sm_stream_settings ids, Wrap&& wrap) {
    Sample made{.name = name, .ids = ids};
    // These sizes give the time stamps 0, 900, 3900, 4070 and 5570.
    for (const size_t size : {900U, 3000U, 170U, 1500U, 3U}) {
        const Data payload = pattern(size, size);
        // Taken before the payload is appended, so each stamp is the offset at which its payload
        // starts. The stamps rise strictly, and a lost, doubled or swapped unit shows in them as
        // well as in the bytes.
        made.times.push_back(std::ssize(made.payload));
        made.payload += payload;
        made.file += wrap(payload, PesOptions{.pts = made.times.back()});
    }
    return made;
}

// The writer collects the packets itself, behind the tables it began with. The callback therefore
// returns nothing, and the finished stream is put into `file` at the end.
Sample transport_sample(const char* name, size_t packet_size) {
    TsWriter ts = transport({{2, kVideoPid}, {3, kAudioPid}}, packet_size);
    Sample made = sample(name, {.pid = kVideoPid}, [&](const Data& payload, const PesOptions& options) {
        // Audio goes before each video unit and is not part of the expected payload, so none of it
        // may reach the video output.
        ts.unit(kAudioPid, pes(0xC0, pattern(200)));
        // The empty PES packet in front has neither bytes nor a stamp, and must leave no trace in
        // the result.
        ts.unit(kVideoPid, join({pes(0xE0, {}), pes(0xE0, payload, options)}));
        return Data{};
    });
    made.file = ts.data();
    return made;
}

std::vector<Sample> samples() {
    using Options = PesOptions;
    return {
        {"elementary", repeat(ac3_frame(), 20), repeat(ac3_frame(), 20)},
        sample("system", {.stream_id = 0xE0},
               [](const Data& bytes, Options with) {
                   return join({mpeg1_pack(), mpeg1_packet(0xE0, bytes, with)});
               }),
        sample("program", {.stream_id = 0xE0},
               [](const Data& bytes, Options with) {
                   return join({mpeg2_pack(0, 7), pes(0xE0, bytes, with)});
               }),
        sample("pes", {.stream_id = 0xC0}, [](const Data& bytes, Options with) { return pes(0xC0, bytes, with); }),
        sample("unbounded", {.stream_id = 0xE0},
               [](const Data& bytes, Options with) { return pes(0xE0, bytes, {.pts = with.pts, .unbounded = true}); }),
        sample("pva", {.pid = 2},
               [](const Data& bytes, Options with) {
                   // Both PES packets share one PVA packet, so the second starts in the middle of
                   // it.
                   return pva_packet(2, 0, 0x10, join({pes(0xC0, {}), pes(0xC0, bytes, with)}));
               }),
        transport_sample("ts188", 188),
        transport_sample("ts192", 192),
        transport_sample("ts204", 204),
    };
}

struct SplitModes : testing::TestWithParam<Sample> {
    // Compares the joined bytes and the stamps but not where the pieces were cut, as that may
    // differ with the buffer size and the mode.
    static void expect_whole(const Sink& sink) {
        EXPECT_EQ(sink.joined(), GetParam().payload);
        EXPECT_EQ(sink.times(), GetParam().times);
    }
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(All, SplitModes, testing::ValuesIn(samples()), [](const auto& row) { return row.param.name; });

// GoogleTest finds this by argument lookup and prints the name in place of the file's bytes.
[[maybe_unused]] void PrintTo(const Sample& row, std::ostream* out) {
    *out << row.name;
}

TEST_P(SplitModes, PushesWithNapsAndAgainAfterASeekBack) {
    for (const uint32_t buffer_size : {1U, 1000U, 0U}) {
        Sink sink;
        Rig rig(GetParam().file);
        ASSERT_TRUE(rig.open());
        rig.add(rig.new_parser({buffer_size}), 0, sink);
        while (mpegDemuxPush(rig.instance, 1) > 0) {
            EXPECT_EQ(mpegDemuxSleepParser(rig.instance, 1), 0);
            EXPECT_EQ(mpegDemuxWakeParser(rig.instance, 1), 0);
        }
        expect_whole(sink);
        // The sink keeps what it was given, so it is emptied before each round. Otherwise the
        // second pass would be appended to the first.
        for (int round = 0; round < 2; ++round) {
            sink.units.clear();
            EXPECT_EQ(mpegDemuxSeek(rig.instance, 1, 0), 0);
            EXPECT_EQ(rig.push_all(), 0);
            expect_whole(sink);
        }
    }
}

TEST_P(SplitModes, LendsToAHostThatPulls) {
    Sink sink(0);
    Rig rig(GetParam().file);
    rig.file.longest_read = 7;
    rig.attach({&sink});
    // Pulling alone drives the parser here; there is no call to push.
    while (sink.pull()) {
    }
    expect_whole(sink);
}

TEST_P(SplitModes, TakesPushedInputInAnyPiecesAndWindows) {
    const Data& file = GetParam().file;
    for (const auto& [piece, window] :
         {std::pair{1U, 1 << 20}, {187U, 1 << 20}, {9999U, 1 << 20}, {9999U, 100}, {5U, 400}}) {
        SCOPED_TRACE(testing::Message() << piece << " in " << window);
        Sink sink;
        Fifo input(Fifo::Role::source, window);
        Rig rig;
        const mpgdmux_sm_init_settings init{KV_SYSTEM_DETECT, &input.stream};
        ASSERT_EQ(mpegDemuxStreamModeInit(rig.create(), &init), 0);
        // A copy, because the parameter is const and shared by all tests, while the output belongs
        // to this round.
        mpgdmux_sm_stream_settings ids = GetParam().ids;
        ids.output = &sink.stream;
        ASSERT_EQ(mpegDemuxStreamModeAddStream(rig.instance, &ids), 0);
        // `slice` cuts the end at the file size, so the last piece may be shorter than the others.
        for (size_t at = 0; at < file.size(); at += piece) {
            ASSERT_EQ(input.announce(slice(file, at, at + piece)), 0);
            // A window of 100 is allowed up to 345 pending bytes, and one of 400 up to 400.
            ASSERT_LE(input.pending(), static_cast<size_t>(std::max(window, 345))) << "the host has no room left";
        }
        // The output is compared only after this call has ended the input.
        EXPECT_EQ(mpegDemuxStreamModeDone(rig.instance, 0), 0);
        expect_whole(sink);
    }
}

TEST_P(SplitModes, ReportsEveryFailedAllocationAndRead) {
    for (const bool fails_read : {false, true}) {
        // Each round starts afresh and fails one call later than the round before. There is no
        // upper limit, as the number of calls is known only once a round has run through.
        for (size_t failing = 0;; ++failing) {
            Sink sink;
            Rig rig(GetParam().file);
            (fails_read ? rig.file.failing_call : rig.host.failing_allocation) = failing;
            // The chain stops at the first step that fails. The index is requested only for
            // transport streams, the ones with a packet size.
            const bool succeeded = rig.open() && rig.new_parser() == 1 && rig.add(1, 0, sink) && rig.push_all() == 0 &&
                                   (rig.file_info().ts_packet_size == 0 || mpegDemuxCreateIndex(rig.instance, 1) == 0);
            // Calls are counted from 0. If a full run makes 5, then 0 to 4 must each make it fail,
            // while 5 is never reached, so that round must succeed and ends the loop.
            const bool was_spared = failing >= (fails_read ? rig.file.calls : rig.host.allocations);
            ASSERT_EQ(succeeded, was_spared) << failing;
            if (was_spared) break;
            // A failed allocation must also leave a message, unless there is no instance at all. A
            // failed read need not.
            EXPECT_TRUE(fails_read || !rig.instance || !rig.said().empty()) << failing;
        }
    }
}

}  // namespace
}  // namespace test::splitter
