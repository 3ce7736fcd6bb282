// Transport streams of any length, made of the units of a clip.
#pragma once

#include <span>

#include "tests/support/demuxer.h"
#include "tests/support/ts_writer.h"

namespace test {

constexpr int64_t kFramePeriod = 1'080'000;
constexpr int64_t kAudioFramePeriod = 648'000;

/// MPEG-2 video at 25 Hz in closed groups, I P B B, and Layer II audio at four frames to a PES packet.
class Recording {
public:
    /// Time stamps count at 90 kHz in 33 bits.
    static constexpr int64_t kClockTurn = int64_t{1} << 33;
    static constexpr uint16_t kVideoPid = 0x100;
    static constexpr uint16_t kAudioPid = 0x101;
    static constexpr int64_t kFirstTime = 27'000'000;

    /// `ts` must have the tables already. The clock wraps as time stamps do.
    explicit Recording(TsWriter& ts, int64_t first_time = kFirstTime)
        : ts_(ts), video_time_(first_time), audio_time_(first_time) {
        Demuxer clip;
        clip.open(data_path("mpeg2_mp2.ts"));
        pictures_ = clip.read({.stream_index = 0});
        frame_ = clip.read({.stream_index = 1}).at(0).bytes;
    }

    /// A group of pictures, of which only the first `count` in the order of the stream are kept.
    void add_pictures(size_t count = 4) {
        static constexpr int kPlaces[] = {0, 3, 1, 2};
        for (size_t number = 0; const int place : std::span(kPlaces).first(count))
            ts_.unit(kVideoPid, pes(0xE0, pictures_.at(number++).bytes, stamp(video_time_ + place * kFramePeriod)));
        video_time_ += 4 * kFramePeriod;
    }

    /// Each group of pictures comes with its sound, and with `padding` null packets.
    void add_groups(int count, size_t padding = 0) {
        for (int group = 0; group < count; ++group) {
            add_pictures();
            for (; audio_time_ < video_time_; audio_time_ += 4 * kAudioFramePeriod)
                ts_.unit(kAudioPid, pes(0xC0, repeat(frame_, 4), stamp(audio_time_)));
            ts_.null_packets(padding);
        }
    }

private:
    static PesOptions stamp(int64_t time) { return {.pts = time / 300 % kClockTurn}; }

    TsWriter& ts_;
    int64_t video_time_;
    int64_t audio_time_;
    std::vector<Unit> pictures_;
    Data frame_;
};

}  // namespace test
