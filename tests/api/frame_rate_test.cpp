// A stream whose headers state no rate, or one that is not fixed, takes its rate from its time stamps: from all of
// them, so that jitter, stamps rounded to a millisecond, stamps on some pictures only and a jump of the clock leave the
// rate, the duration and the times of the pictures without a stamp where they belong.
#include <gmock/gmock.h>

#include <random>

#include "tests/support/demuxer.h"
#include "tests/support/h264_writer.h"
#include "tests/support/hevc_writer.h"
#include "tests/support/ts_writer.h"

namespace test {
namespace {

constexpr int64_t kMillisecond = 27'000;
constexpr int64_t kFirstTime = 27'000'000;
constexpr int64_t kNtscPeriod = 900'900;
constexpr int64_t kPalPeriod = 1'080'000;

/// Pictures in groups that open with an IDR picture and go on as P B B, each picture in a PES packet of its own. H.264
/// states its rate in a VUI without fixed_frame_rate_flag; HEVC states none.
struct Clip {
    enum class Codec { h264, hevc };
    enum class Rounding { none, to_nearest, down };

    Codec codec = Codec::h264;
    int64_t period = kNtscPeriod;
    /// A whole number of groups.
    int32_t frame_count = 310;
    /// One more than a multiple of 3.
    int32_t group = 31;
    /// Every stamp is moved by its own amount within this many ms either way; the PCR is left.
    int32_t jitter_ms = 0;
    /// Stamps rounded to whole milliseconds.
    Rounding rounding = Rounding::none;
    /// Only every `stamp_every`th packet has time stamps.
    int32_t stamp_every = 1;
    /// From the picture `jump_at` on, in the order of decoding, the stamps and the PCR go on `jump` ticks later.
    int32_t jump_at = 0;
    int64_t jump = 0;
    /// H.264: film in 3:2 pulldown. The pictures shown are TBT, BT, BTB, TB, by the pic_struct of their SEI.
    bool pulldown = false;

    /// When the picture shown `shown`th begins.
    int64_t shown_at(int32_t shown) const {
        return pulldown ? shown / 2 * period * 5 / 2 + shown % 2 * period * 3 / 2 : shown * period;
    }
    /// Where a stream of this rate ends.
    int64_t duration() const { return shown_at(frame_count) + jump; }

    Data picture(int32_t number, int32_t shown) const {
        const bool is_idr = number % group == 0;
        const bool is_b = !is_idr && number % group % 3 != 1;
        const auto lsb = static_cast<uint32_t>(shown % group % 16);
        if (codec == Codec::hevc) {
            const Data slice = hevc::Slice{.type = is_idr ? hevc::kIdr
                                                   : is_b ? hevc::kTrailN
                                                          : hevc::kTrailR,
                                           .slice_type = is_idr ? hevc::kI
                                                         : is_b ? hevc::kB
                                                                : hevc::kP,
                                           .lsb = lsb};
            const Data headers = join({hevc::Vps{}, hevc::Sps{.time_scale = 0}, hevc::Pps{}});
            return join({hevc::delimiter(), is_idr ? headers : Data{}, slice});
        }
        using namespace h264;
        // A clock of two ticks to a frame.
        const auto ticks = static_cast<uint32_t>(period / 150);
        const Sps sps{
            .num_units_in_tick = ticks, .time_scale = 360'000, .fixed_frame_rate = false, .pic_struct = pulldown};
        // ITU-T H.264 table D-1: each with a clock_timestamp_flag of 0 for each of its fields.
        constexpr uint8_t kPulldown[] = {5, 4, 6, 3};
        const uint8_t pic_struct = kPulldown[shown % 4];
        const Data timing = BitWriter().bits(4, pic_struct).bits(pic_struct < 5 ? 2 : 3, 0).rbsp_trailing_bits().data();
        const auto anchors = static_cast<uint32_t>((number % group + 2) / 3);
        const Slice slice{.type = is_idr ? kI
                                  : is_b ? kB
                                         : kP,
                          .idr = is_idr,
                          .frame_num = anchors % 16,
                          .order_lsb = lsb,
                          .reference = !is_b};
        return join({delimiter(), is_idr ? join({sps.data(), Pps{}.data()}) : Data{},
                     pulldown ? sei({message(1, timing)}) : Data{}, slice.data()});
    }

    /// Each picture's time, in the order of decoding.
    Data data(std::vector<int64_t>& times) const {
        std::mt19937 random(7);
        std::uniform_int_distribution<int64_t> moves(-jitter_ms * 90, jitter_ms * 90);
        TsWriter ts;
        ts.program({{codec == Codec::hevc ? uint8_t{0x24} : uint8_t{0x1B}, 0x100, {}}});
        for (int32_t number = 0; number < frame_count; ++number) {
            const int32_t place = number % group;
            // The P picture of each triple is shown after its two B pictures.
            const int32_t shown = number - place + (place == 0 ? 0 : place % 3 == 1 ? place + 2 : place - 1);
            const int64_t later = number >= jump_at ? jump : 0;
            const int64_t time = kFirstTime + shown_at(shown) + later;
            const int64_t decoded = kFirstTime + shown_at(number - 1) + later;
            times.push_back(time);
            PesOptions options;
            if (number % stamp_every == 0) {
                const int64_t move = moves(random);
                options = {.pts = stamp(time / 300 + move), .dts = stamp(decoded / 300 + move)};
            }
            ts.unit(0x100, pes(0xE0, picture(number, shown), options), {.pcr = decoded - period});
        }
        return ts.data();
    }

    int64_t stamp(int64_t ticks) const {
        switch (rounding) {
            case Rounding::none: return ticks;
            case Rounding::to_nearest: return (ticks + 45) / 90 * 90;
            case Rounding::down: return ticks / 90 * 90;
        }
        return ticks;
    }
};

struct Case {
    std::string name;
    Clip clip;
    /// The frame period that Open reports, in units of 100 ns.
    int64_t frame_period;
};

std::vector<int64_t> times_of(const std::vector<Unit>& units) {
    std::vector<int64_t> times;
    for (const Unit& unit : units) times.push_back(unit.payload.pts);
    return times;
}

/// How far the times stray from those due at most, where both have as many.
int64_t largest_error(const std::vector<int64_t>& times, const std::vector<int64_t>& due) {
    EXPECT_EQ(times.size(), due.size());
    int64_t largest = 0;
    for (size_t at = 0; at < std::min(times.size(), due.size()); ++at)
        largest = std::max(largest, std::abs(times[at] - due[at]));
    return largest;
}

/// Pushes the bytes in pieces: the frame period that streaming mode settles on, and the times of the pictures.
std::pair<int64_t, std::vector<int64_t>> pushed(const Data& data) {
    constexpr size_t kPiece = 4096;
    Demuxer demuxer;
    Fifo input(Fifo::Role::source);
    const mp2dmux_sm_init_settings settings{.input = &input.stream};
    EXPECT_EQ(mp2DemuxStreamModeInit(demuxer.instance(), &settings), 0);
    const auto announce_next = [&] {
        return input.announce(
            std::span(data).subspan(input.bytes.size(), std::min(kPiece, data.size() - input.bytes.size())));
    };
    while (input.bytes.size() < data.size() && announce_next() != 0) {
    }
    const int64_t frame_period = demuxer.format(0).format_block->video.frame_period;
    Output output;
    const mp2dmux_sm_stream_settings stream{.output = &output.stream};
    EXPECT_EQ(mp2DemuxStreamModeAddStream(demuxer.instance(), &stream), 0);
    while (input.bytes.size() < data.size()) EXPECT_EQ(announce_next(), 0);
    EXPECT_EQ(mp2DemuxStreamModeDone(demuxer.instance(), 0), 0);
    return {frame_period, times_of(output.units)};
}

/// Holds the rate, Open's duration and every picture's time under the default settings, with skip_index and from
/// pushed input, and seeks near the end.
void expect_rate(const Case& test) {
    std::vector<int64_t> due;
    MemoryFile file(test.clip.data(due));
    // The times of stamped pictures are their stamps, within the jitter and the rounding.
    const int64_t slack = (test.clip.jitter_ms + 1) * kMillisecond;
    {
        // Streaming mode settles on a rate over the first pieces, which hold a few pictures only.
        SCOPED_TRACE("pushed");
        const auto [frame_period, times] = pushed(file.bytes);
        EXPECT_NEAR(double(frame_period), double(test.frame_period), test.frame_period / 100.0);
        EXPECT_LE(largest_error(times, due), slack);
    }
    for (const bool skips_index : {false, true}) {
        SCOPED_TRACE(skips_index ? "skip_index" : "default settings");
        Demuxer demuxer;
        demuxer.settings.skip_index = skips_index ? 1 : 0;
        ASSERT_EQ(demuxer.open(file), 0);
        const mp2dmux_stream_format_struct format = demuxer.format(0);
        EXPECT_EQ(int64_t{format.format_block->video.frame_period}, test.frame_period);
        // Open's duration counts the last picture's period from its stamp.
        if (!skips_index) {
            EXPECT_NEAR(double(format.duration), double(test.clip.duration()), double(slack + test.clip.period / 4));
        }
        EXPECT_LE(largest_error(times_of(demuxer.read({})), due), slack);

        if (skips_index) continue;
        // Where Open has read the end and built no index, a seek finds its place by the rate; one near the end must
        // not be refused.
        const int32_t parser = demuxer.new_parser();
        Output output;
        ASSERT_EQ(demuxer.add(parser, output), 0);
        for (const double part : {0.65, 0.9, 0.99}) {
            const int64_t target = kFirstTime + static_cast<int64_t>(part * double(test.clip.duration()));
            mp2dmux_seek_settings seek{.parser = parser, .target_time = target};
            ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0) << part;
            output.units.clear();
            while (output.units.empty() && mp2DemuxPush(demuxer.instance(), parser) > 0) {
            }
            ASSERT_FALSE(output.units.empty()) << part;
            // A key picture a quarter of a frame after the target stands for it.
            EXPECT_LE(int64_t{output.units.front().payload.pts}, target + slack + test.clip.period / 4) << part;
            EXPECT_GT(int64_t{output.units.front().payload.pts}, target - slack - test.clip.shown_at(test.clip.group))
                << part;
        }
        EXPECT_EQ(demuxer.host.errors, std::vector<std::string>{});
    }
}

TEST(FrameRate, FollowsEveryStampAndNoSingleStep) {
    using enum Clip::Codec;
    using enum Clip::Rounding;
    const Case cases[] = {
        {"29.97 Hz, moved by up to 1 ms", {.jitter_ms = 1}, 333'667},
        {"29.97 Hz, moved by up to 3 ms", {.jitter_ms = 3}, 333'667},
        {"29.97 Hz, moved by up to 10 ms", {.jitter_ms = 10}, 333'667},
        {"HEVC at 29.97 Hz, moved by up to 3 ms", {.codec = hevc, .jitter_ms = 3}, 333'667},
        {"HEVC at 29.97 Hz, moved by up to 10 ms", {.codec = hevc, .jitter_ms = 10}, 333'667},
        {"HEVC at 59.94 Hz, rounded to 1 ms", {.codec = hevc, .period = 450'450, .rounding = to_nearest}, 166'833},
        {"HEVC at 23.976 Hz, rounded down to 1 ms",
         {.codec = hevc, .period = 1'126'125, .frame_count = 250, .group = 25, .rounding = down},
         417'083},
        {"59.94 Hz, rounded to 1 ms", {.period = 450'450, .rounding = to_nearest}, 166'833},
        // The frame period of the film; 29.97 Hz is the display's.
        {"29.97 Hz, with film in 3:2 pulldown", {.pulldown = true}, 417'083},
        {"29.97 Hz, with film in 3:2 pulldown, moved by up to 3 ms", {.jitter_ms = 3, .pulldown = true}, 417'083},
        {"HEVC at 29.97 Hz, stamped on every second picture", {.codec = hevc, .stamp_every = 2}, 333'667},
        {"HEVC at 29.97 Hz, stamped on every third picture", {.codec = hevc, .stamp_every = 3}, 333'667},
        {"25 Hz, 0.3 s back after 3 s",
         {.period = kPalPeriod, .frame_count = 304, .group = 76, .jump_at = 75, .jump = -300 * kMillisecond},
         400'000},
        {"HEVC at 25 Hz, 0.3 s back after 3 s",
         {.codec = hevc,
          .period = kPalPeriod,
          .frame_count = 304,
          .group = 76,
          .jump_at = 75,
          .jump = -300 * kMillisecond},
         400'000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        expect_rate(test);
    }
}

}  // namespace
}  // namespace test
