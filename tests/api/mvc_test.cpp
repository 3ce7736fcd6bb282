/*
 * Builds short H.264 streams with a base view and a dependent view, and checks which bytes the
 * demuxer delivers for each frame. The views lie either on two PIDs of a transport stream or side
 * by side in one elementary stream. The same functions that make the input also make the expected
 * bytes, so a change to a view alters both sides together. `demux` runs the input from memory
 * through the C interface, and `expect_frames` compares its units with one function of the frame
 * number.
 */
#include <gtest/gtest.h>

#include "kv_demux/mp2demux.h"
#include "tests/support/h264_writer.h"
#include "tests/support/hosts.h"
#include "tests/support/ts_writer.h"

namespace {

using namespace test;
using namespace test::h264;

// Three groups of four frames, as every fourth frame starts with parameter sets and an IDR
// picture.
constexpr uint32_t kFrameCount = 12;
// In ticks of 90 kHz: 3600 are 40 ms, or 25 frames a second.
constexpr int64_t kFramePeriod = 3600;

std::vector<Data> base_view(uint32_t frame) {
    if (frame % 4 != 0) return {delimiter(), p_slice(frame % 4)};
    return {delimiter(), Sps{}.data(), Pps{}.data(), idr_slice()};
}

std::vector<Data> dependent_view(uint32_t frame) {
    if (frame % 4 != 0) return {view_delimiter(), dependent_slice(frame % 4)};
    return {view_delimiter(), subset_sps(), Pps{}.data(), dependent_slice(0)};
}

Data both_views(uint32_t frame) {
    return join({join(base_view(frame)), join(dependent_view(frame))});
}

// The length replaces the start code, which must be four bytes long in every unit: 10 bytes become
// a length of 6 and 6 bytes. SPS and PPS are recognised by their content and left out, so the
// views must use the default ones; the subset SPS stays in.
Data as_sample(uint32_t frame) {
    BitWriter sample;
    for (const auto& view : {base_view(frame), dependent_view(frame)})
        for (const Data& unit : view)
            if (unit != Sps{}.data() && unit != Pps{}.data())
                sample.u32(unit.size() - 4).bytes({unit.begin() + 4, unit.end()});
    return sample.data();
}

Data two_pids() {
    TsWriter writer;
    writer.program({{0x1B, 0x1011, {}}, {0x20, 0x1012, {}}});
    for (uint32_t frame = 0; frame < kFrameCount; ++frame) {
        const PesOptions options{.pts = frame * kFramePeriod};
        // Only the base view's PID carries the PCR, in ticks of 27 MHz, hence the factor 300:
        // frame 1 has 3600 * 300 = 1,080,000. Both packets of a frame have the same PTS.
        writer.unit(0x1011, pes(0xE0, join(base_view(frame)), options), {.pcr = frame * kFramePeriod * 300});
        writer.unit(0x1012, pes(0xE0, join(dependent_view(frame)), options));
    }
    return writer.data();
}

/// The units of the input's first stream.
std::vector<Unit> demux(Data input, Delivery delivery, bool mvc_combine, bool sample_format_output = false) {
    // The settings point to `io` and the callbacks to `host`, so these locals must live until
    // mp2DemuxFree below.
    RecordingHost host;
    MemoryFile file(std::move(input));
    external_io_settings io = file.external_io();
    const mp2dmux_settings settings{.external_io = 1, .external_io_settings_ptr = &io};
    mp2dmux_instance_t* instance = mp2DemuxNew(&host.callbacks, nullptr, &settings);
    EXPECT_EQ(mp2DemuxOpen(instance, nullptr, "input"), 0);

    Output output(delivery);
    const mp2dmux_parser_settings parser_settings{.sample_format_output = sample_format_output};
    const mp2dmux_stream_settings stream{
        .output = &output.stream, .pull = delivery == Delivery::pull, .mvc_combine = mvc_combine};
    const int32_t parser = mp2DemuxNewParser(instance, &parser_settings);
    EXPECT_EQ(mp2DemuxAddStream(instance, parser, &stream), 0);
    // A push result of 0 or below ends the loop, so a failure cannot make it run forever; it shows
    // in the errors or the units instead.
    for (bool more = true; more;)
        more = delivery == Delivery::pull ? output.pull() : mp2DemuxPush(instance, parser) > 0;
    mp2DemuxFree(instance);
    EXPECT_EQ(host.errors, std::vector<std::string>{});
    return output.units;
}

void expect_frames(const std::vector<Unit>& units, Data (*bytes_of)(uint32_t frame)) {
    // Stops here on a wrong count, as the loop indexes `units` up to kFrameCount.
    ASSERT_EQ(units.size(), kFrameCount);
    for (uint32_t frame = 0; frame < kFrameCount; ++frame) EXPECT_EQ(units[frame].bytes, bytes_of(frame)) << frame;
}

TEST(Mvc, ViewsOnTwoPidsAreCombinedOnRequest) {
    for (const Delivery delivery : {Delivery::push, Delivery::push_direct, Delivery::pull}) {
        // Without combining, the first stream holds the base view alone.
        expect_frames(demux(two_pids(), delivery, false), [](uint32_t frame) { return join(base_view(frame)); });
        expect_frames(demux(two_pids(), delivery, true), both_views);
        expect_frames(demux(two_pids(), delivery, true, /*sample_format_output=*/true), as_sample);
    }
}

TEST(Mvc, ViewsOfAnElementaryStreamStayTogether) {
    // There are no delimiters here, so the slices and parameter sets alone mark where a frame
    // begins. Both views are in one stream, so they stay in one unit although combining is off.
    const auto frame_of = [](uint32_t frame) {
        if (frame % 4 != 0) return join({prefix(), p_slice(frame % 4), dependent_slice(frame % 4)});
        return join({Sps{}.data(), subset_sps(), Pps{}.data(), prefix(), idr_slice(), dependent_slice(0)});
    };
    Data stream;
    for (uint32_t frame = 0; frame < kFrameCount; ++frame) stream += frame_of(frame);
    expect_frames(demux(stream, Delivery::push, false), frame_of);
}

}  // namespace
