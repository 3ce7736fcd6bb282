// Builds AAC frames with the signalling that no encoder at hand would make.
#pragma once

#include "tests/support/bit_writer.h"

namespace test {

/// A raw_data_block whose channels are silent.
struct AacBlock : BitWriter {
    AacBlock& single(bool gain_control = false) { return element(0).channel(gain_control); }
    AacBlock& lfe() { return element(3).channel(false); }
    AacBlock& pair() {
        element(1).flag(false);
        return channel(false).channel(false);
    }
    AacBlock& coupling() { return element(2); }

    /// Front channels, one element each.
    AacBlock& program_config(unsigned channels) {
        element(5).bits(6, 0).bits(4, channels).bits(20, 0).bits(5 * channels, 0).align().u8(0);
        return *this;
    }

    AacBlock& fill(const Data& payload) {
        bits(3, 6).bits(4, payload.size() < 15 ? payload.size() : 15);
        if (payload.size() >= 15) u8(payload.size() - 14);
        bytes(payload);
        return *this;
    }

    Data end() { return bits(3, 7).data(); }

    AacBlock& element(unsigned id_syn_ele) {
        bits(3, id_syn_ele).bits(4, 0);
        return *this;
    }

    /// A long window without bands.
    AacBlock& channel(bool gain_control) {
        u8(100).bits(11, 0).bits(2, 0).flag(gain_control);
        return *this;
    }
};

/// The start of an extension_payload at 32,000 Hz, with 20 bands of high resolution and 3 of noise.
inline BitWriter begin_sbr_payload(bool with_header) {
    BitWriter sbr;
    sbr.bits(4, 13).flag(with_header);
    if (with_header) sbr.flag(true).bits(4, 0).bits(4, 15).bits(5, 0).bits(2, 2).bits(3, 0).bits(2, 2);
    return sbr;
}

/// That of one channel.
inline Data sbr_payload(bool with_header, unsigned extension_id) {
    BitWriter sbr = begin_sbr_payload(with_header);
    sbr.flag(false).bits(4, 0).flag(true).bits(2, 0).bits(6, 0);  // one envelope, coded along frequency
    sbr.bits(7, 40).bits(3, 4).bits(2 * 18, 0).bits(5, 9).bits(3, 6).bits(1, 0);
    return sbr.flag(false).flag(true).bits(4, 1).bits(2, extension_id).bits(6, 0).data();
}

/// That of a channel pair, whose envelopes and noise floors are flat.
inline Data sbr_pair_payload(bool coupled, unsigned extension_id) {
    constexpr unsigned kOneEnvelope = 1;
    BitWriter sbr = begin_sbr_payload(true);
    sbr.flag(false).flag(coupled).bits(5, kOneEnvelope);
    if (coupled) {
        sbr.bits(4 + 6, 0).bits(7, 41).bits(2 * 19, 0).bits(5, 9).bits(2, 0);
        sbr.bits(6, 13).bits(19, 0).bits(5, 7).bits(2, 0);  // the balance
    } else {
        sbr.bits(5, kOneEnvelope).bits(4 + 2 * 6, 0).bits(7, 41).bits(2 * 19, 0).bits(7, 43).bits(2 * 19, 0);
        sbr.bits(5, 9).bits(2, 0).bits(5, 7).bits(2, 0);
    }
    return sbr.bits(2, 0).flag(true).bits(4, 1).bits(2, extension_id).bits(6, 0).data();
}

struct Adts {
    unsigned layer = 0;
    bool crc = false;
    unsigned rate_index = 3;
    unsigned channels = 2;
    unsigned blocks = 1;

    Data header(size_t frame_length) const {
        BitWriter header;
        header.bits(13, 0x1FFE).bits(2, layer).flag(!crc).bits(2, 1).bits(4, rate_index).bits(4, channels);
        return header.bits(4, 0).bits(13, frame_length).bits(11, 0x7FF).bits(2, blocks - 1).data();
    }

    Data frame(const Data& payload) const {
        const Data protection = filler(crc ? 2 * blocks : 0);
        return join({header(7 + protection.size() + payload.size()), protection, payload});
    }
};

/// A LOAS frame whose AudioMuxElement begins with `mux` and has one payload.
inline Data loas_frame(BitWriter mux, size_t payload_size = 20) {
    const Data element = mux.u8(payload_size).bytes(filler(payload_size)).data();
    return BitWriter().bits(11, 0x2B7).bits(13, element.size()).bytes(element).data();
}

/// The StreamMuxConfig of one stream, whose AudioSpecificConfig is the low `size` bits of `config`.
inline BitWriter latm_config(unsigned size, uint64_t config, unsigned sub_frames = 1) {
    return BitWriter().bits(3, 1).bits(6, sub_frames - 1).bits(7, 0).bits(size, config).bits(3, 0).u8(0xFF).bits(2, 0);
}

inline BitWriter latm_same_config() {
    return BitWriter().flag(true);
}

/// Low complexity, 48,000 Hz, two channels.
inline BitWriter latm_stereo_config() {
    return latm_config(16, 0b00010'0011'0010'000);
}

}  // namespace test
