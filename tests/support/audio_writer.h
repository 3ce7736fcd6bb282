// Builds frames of MPEG audio and AC-3 that have only a header, ID3 tags, and AES3 words.
#pragma once

#include <cmath>
#include <optional>

#include "tests/support/bit_writer.h"

namespace test {

inline Data padded(Data data, size_t size) {
    data.resize(size, 0x55);
    return data;
}

inline Data swap_byte_pairs(Data data) {
    for (size_t at = 0; at + 1 < data.size(); at += 2) std::swap(data[at], data[at + 1]);
    return data;
}

/// A DTS-HD file: chunks of a name, a 64-bit size and the content. Its navigation table of 480 bytes begins with what
/// the byte scans take for the start of a video PES of no length.
inline Data dts_hd_file() {
    const auto chunk = [](std::string_view name, const Data& content) {
        return join({ascii(name), BitWriter().u32(0).u32(static_cast<uint32_t>(content.size())).data(), content});
    };
    const Data core_frame = padded({0x7F, 0xFE, 0x80, 0x01}, 2012);
    return join(
        {chunk("DTSHDHDR", Data(24, 0)), chunk("STRMDATA", repeat(core_frame, 2)), chunk("NAVI-TBL", Data(480, 0))});
}

/// A frame of MPEG-1 layer II at 48 kHz and 32 kbit/s.
inline Data layer2_frame(uint8_t content) {
    return join({{0xFF, 0xFD, 0x14, 0xC0}, Data(92, content)});
}

/// MPEG audio frames with a header whose padding bit is clear: `mean` bytes on average, each padded by a byte where the
/// bit rate asks for it (ISO/IEC 11172-3, 2.4.3.1).
inline std::vector<Data> padded_mpeg_audio_frames(const Data& header, double mean, size_t count) {
    constexpr uint8_t kPaddingBit = 0x02;
    const auto unpadded = static_cast<size_t>(mean);
    std::vector<Data> frames;
    for (double index = 0; frames.size() < count; ++index) {
        const bool is_padded =
            std::floor((index + 1) * mean) - std::floor(index * mean) > static_cast<double>(unpadded);
        Data frame = header;
        if (is_padded) frame[2] |= kPaddingBit;
        frames.push_back(padded(frame, unpadded + (is_padded ? 1 : 0)));
    }
    return frames;
}

/// MPEG-1 Layer III at 128 kbit/s and 44.1 kHz: frames of 417 bytes, padded to 418 where the bit rate asks for it.
inline std::vector<Data> layer3_frames(size_t count) {
    return padded_mpeg_audio_frames({0xFF, 0xFB, 0x90, 0x64}, 128'000.0 * 1152 / 8 / 44'100, count);
}

/// MPEG-1 Layer II at 32 kbit/s and 44.1 kHz: 104 bytes, or 105 where padded.
inline std::vector<Data> layer2_44k_frames(size_t count) {
    return padded_mpeg_audio_frames({0xFF, 0xFD, 0x10, 0xC0}, 32'000.0 * 1152 / 8 / 44'100, count);
}

/// MPEG-1 Layer III at 128 kbit/s and 32 kHz: 576 bytes, which the bit rate needs no padding for.
inline std::vector<Data> layer3_32k_frames(size_t count) {
    return std::vector<Data>(count, padded({0xFF, 0xFB, 0x98, 0x64}, 576));
}

/// MPEG-2 Layer III at 48 kbit/s and 22.05 kHz from an encoder that never pads: 156 bytes each, where the bit rate
/// asks for 156.73 on average.
inline std::vector<Data> unpadded_layer3_frames(size_t count) {
    return std::vector<Data>(count, padded({0xFF, 0xF3, 0x60, 0xC4}, 156));
}

/// MPEG-1 Layer III at 128 kbit/s and 48 kHz: 384 bytes, which the bit rate needs no padding for.
inline std::vector<Data> layer3_48k_frames(size_t count) {
    return std::vector<Data>(count, padded({0xFF, 0xFB, 0x94, 0x64}, 384));
}

inline Data le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

/// An APEv2 tag with a header, one binary item that holds `value`, and a footer.
inline Data ape_tag(const Data& value) {
    constexpr uint32_t kVersion = 2000;
    constexpr uint32_t kHasHeader = 1U << 31;
    constexpr uint32_t kIsHeader = 1U << 29;
    constexpr uint32_t kBinary = 1U << 1;
    const Data item =
        join({le32(static_cast<uint32_t>(value.size())), le32(kBinary), ascii("Cover Art (Front)"), {0}, value});
    const auto frame = [&](uint32_t flags) {
        return join({ascii("APETAGEX"), le32(kVersion), le32(static_cast<uint32_t>(item.size() + 32)), le32(1),
                     le32(flags), Data(8, 0)});
    };
    return join({frame(kHasHeader | kIsHeader), item, frame(kHasHeader)});
}

/// An APEv2 tag whose cover art holds the header of a frame of MPEG-1 Layer III at 44.1 kHz, 288 bytes before its end.
inline Data ape_tag_with_frame_header() {
    return ape_tag(join({filler(20), {0xFF, 0xFB, 0x90, 0x00}, filler(252)}));
}

/// An ID3v1 tag: 128 bytes at the end of a file.
inline Data id3v1_tag() {
    return join({ascii("TAG"), filler(125)});
}

/// An ID3v2 tag of `size` bytes.
inline Data id3_tag(size_t size) {
    const Data header = join({ascii("ID3"), {3, 0, 0}});
    const size_t content = size - header.size() - 4;
    const Data synchsafe_size =
        BitWriter().u8(content >> 21 & 0x7F).u8(content >> 14 & 0x7F).u8(content >> 7 & 0x7F).u8(content & 0x7F).data();
    return join({header, synchsafe_size, filler(content)});
}

/// 5.1 channels at 32 kbit/s: 128 bytes at 48 kHz (`fscod` 0); at 44.1 kHz (1), 138 bytes or, with `frmsizecod` 1,
/// 140 (ATSC A/52 table 5.18).
inline Data ac3_frame(uint8_t fscod = 0, uint8_t frmsizecod = 0) {
    const size_t size = fscod == 0 ? 128 : 138 + 2 * size_t{frmsizecod};
    BitWriter header;
    header.u16(0x0B77).u16(0).bits(2, fscod).bits(6, frmsizecod).bits(5, 8).bits(3, 0).bits(3, 7).bits(4, 0).flag(true);
    return padded(header.bits(7, 0).data(), size);
}

/// AC-3 at 44.1 kHz and 32 kbit/s, whose frames take the size with a word more where the bit rate asks for it.
inline std::vector<Data> ac3_44k_frames(size_t count) {
    constexpr double kMeanWords = 32'000.0 * 1536 / 16 / 44'100;
    std::vector<Data> frames;
    for (double index = 0; frames.size() < count; ++index) {
        const bool is_longer = std::floor((index + 1) * kMeanWords) - std::floor(index * kMeanWords) > 69;
        frames.push_back(ac3_frame(1, is_longer ? 1 : 0));
    }
    return frames;
}

/// An E-AC-3 frame of 48 kHz.
struct Eac3Frame {
    uint8_t substreamid = 0;
    size_t size = 100;
    uint8_t numblkscod = 3;
    uint8_t acmod = 7;
    bool lfeon = true;
    /// Makes it a dependent substream.
    std::optional<uint16_t> chanmap{};

    Data data() const {
        BitWriter header;
        header.u16(0x0B77).bits(2, chanmap ? 1 : 0).bits(3, substreamid).bits(11, size / 2 - 1);
        header.bits(2, 0).bits(2, numblkscod).bits(3, acmod).flag(lfeon).bits(5, 16).bits(6, 0);
        if (chanmap) header.flag(true).u16(*chanmap);
        return padded(header.bits(2, 0).data(), size);
    }
};

/// The words of SMPTE 302M. With `is_data` the channel status says that they are not audio.
inline Data aes3_words(const std::vector<uint32_t>& samples, unsigned bits, bool is_data = false) {
    BitWriter words;
    for (uint32_t sample : samples) {
        for (unsigned bit = 0; bit < bits; ++bit) words.flag((sample >> bit & 1) != 0);
        words.bits(2, 0).flag(is_data).flag(false);
    }
    return words.data();
}

/// A burst of SMPTE 337M with the stuffing that makes it `count` samples long.
inline std::vector<uint32_t> burst_samples(uint32_t data_type, const Data& payload, unsigned bits, size_t count) {
    const uint32_t mask = (1U << bits) - 1;
    std::vector<uint32_t> samples{0x96F872 & mask, 0xA54E1F & mask, data_type << (bits - 16),
                                  static_cast<uint32_t>(8 * payload.size())};
    samples.resize(count);
    for (size_t bit = 0; bit < 8 * payload.size(); ++bit)
        samples[4 + bit / bits] |= (payload[bit / 8] >> (7 - bit % 8) & 1U) << (bits - 1 - bit % bits);
    return samples;
}

}  // namespace test
