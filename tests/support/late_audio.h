// Audio whose first 20 s of payload are no frames: more than a host's scan of 1 MiB sees.
#pragma once

#include <random>
#include <string>

#include "tests/support/aac_writer.h"
#include "tests/support/audio_writer.h"
#include "tests/support/ts_writer.h"

namespace test {

// Aggregate whose three choices fix one stream; data() builds it anew at each call. The prefix is
// 40 PES packets of 32 KiB, so 1,310,720 payload bytes pass before the first real frame.
struct LateAudio {
    // name() indexes its string tables by these values, so a new or moved enumerator needs the
    // same change there.
    enum class Codec { aac, layer2, layer3 };
    enum class Prefix { zeros, noise };
    enum class Container { transport, program };

    Codec codec;
    Prefix prefix;
    Container container = Container::transport;

    static constexpr uint16_t kPid = 0x100;
    static constexpr int64_t kPrefixTicks = 20 * 90'000;
    /// Of the prefix, one each half second.
    static constexpr size_t kPrefixPesSize = 32 * 1024;
    // 60 frames last 1.28 s for AAC (60 x 1,920 ticks) and 1.44 s for the layers (60 x 2,160).
    static constexpr size_t kFrames = 60;

    std::string name() const {
        const char* codecs[] = {"AAC", "Layer II", "Layer III"};
        const char* prefixes[] = {"zeros", "noise"};
        const char* containers[] = {"a transport stream", "a program stream"};
        return std::string(codecs[static_cast<int>(codec)]) + " behind " + prefixes[static_cast<int>(prefix)] + " in " +
               containers[static_cast<int>(container)];
    }

    /// The stream type that the tables declare.
    uint8_t stream_type() const { return codec == Codec::aac ? 0x0F : 3; }

    Data frame() const {
        switch (codec) {
            case Codec::aac: return Adts{}.frame(AacBlock().pair().end());
            case Codec::layer2: return layer2_frame(0x55);
            case Codec::layer3: return layer3_48k_frames(1).front();
        }
        // Reached only if codec holds none of the enumerators.
        return {};
    }

    /// In ticks of 90 kHz: 1,024 samples at 48 kHz, or 1,152.
    int64_t frame_ticks() const { return codec == Codec::aac ? 1920 : 2160; }

    /// The time of a frame's PES, one frame in each.
    int64_t pts_of(size_t frame) const { return kPrefixTicks + static_cast<int64_t>(frame) * frame_ticks(); }

    Data data() const {
        // The fixed seed gives the same noise in every run, and one generator serves all packets,
        // so their payloads go on rather than repeat.
        std::minstd_rand noise(27);
        std::vector<std::pair<int64_t, Data>> units;
        for (int64_t time = 0; time < kPrefixTicks; time += 45'000) {
            Data payload(kPrefixPesSize, 0);
            if (prefix == Prefix::noise)
                for (uint8_t& byte : payload) byte = static_cast<uint8_t>(noise());
            units.emplace_back(time, pes(0xC0, payload, {.pts = time}));
        }
        // The last prefix packet is stamped 1,755,000 and the first frame 1,800,000, so the time
        // stamps go on in even steps across the change.
        for (size_t number = 0; number < kFrames; ++number)
            units.emplace_back(pts_of(number), pes(0xC0, frame(), {.pts = pts_of(number)}));

        Data stream;
        TsWriter writer;
        // Tables go into the writer for either container, but a program stream is returned from
        // `stream` and so carries none of them.
        writer.program({{stream_type(), kPid}});
        for (const auto& [time, unit] : units) {
            if (container == Container::program) {
                // Each unit gets its own pack, whose clock reference equals the unit's PTS.
                stream += join({mpeg2_pack(time), unit});
            } else {
                writer.unit(kPid, unit);
            }
        }
        return container == Container::program ? stream : writer.data();
    }
};

}  // namespace test
