// Writes HEVC NAL units whose headers are sound and whose pictures are filler.
#pragma once

#include <functional>

#include "tests/support/bit_writer.h"

namespace test::hevc {

enum Type : uint8_t {
    kTrailN = 0,
    kTrailR = 1,
    kRadl = 7,
    kBla = 16,
    kIdr = 19,
    kCra = 21,
    kVps = 32,
    kSps = 33,
    kPps = 34,
    kDelimiter = 35,
    kEndOfSequence = 36,
    kPrefixSei = 39,
    kSuffixSei = 40,
};
enum SliceType : uint8_t { kB, kP, kI };

/// Writes a part of the syntax in place of the usual one.
using Syntax = std::function<void(BitWriter&)>;

inline Data unit(Type type, BitWriter rbsp, unsigned temporal_id = 0) {
    return nal_unit(BitWriter().bits(7, type).bits(9, temporal_id + 1).data(), rbsp.rbsp_trailing_bits().data());
}

/// Main 10 at level 4.1 from an interlaced source, with the same for every sub-layer.
inline void profile_tier_level(BitWriter& out, unsigned sub_layers) {
    const auto profile = [&] { out.u8(2).u32(0x2000'0000).bits(4, 0b0100).bits(44, 0).u8(123); };
    profile();
    for (unsigned i = 1; sub_layers > 1 && i <= 8; ++i) out.bits(2, i < sub_layers ? 3 : 0);
    for (unsigned i = 1; i < sub_layers; ++i) profile();
}

struct Vps {
    unsigned layers = 1;
    unsigned max_reorder = 2;

    operator Data() const {
        BitWriter out;
        out.bits(6, 3).bits(6, layers - 1).bits(4, 1).u16(0xFFFF);
        profile_tier_level(out, 1);
        return unit(kVps, out.flag(true).ue(4).ue(max_reorder).ue(0).bits(6, 0).ue(0).bits(2, 0));
    }
};

/// Has a VUI with 4:3 samples, picture structures in SEI and a constant rate of 100,000 bytes a second.
struct Sps {
    unsigned sub_layers = 1;
    unsigned chroma_format = 1;
    unsigned width = 1920;
    unsigned height = 1088;
    /// Half at either edge.
    unsigned crop = 0;
    unsigned bit_depth = 8;
    unsigned log2_max_lsb = 4;
    unsigned log2_ctb_size = 6;
    /// From scaling_list_enabled_flag through the long-term pictures.
    Syntax tools = [](BitWriter& out) { out.bits(4, 0).ue(0).flag(false); };
    bool field_seq = false;
    /// 0 leaves the timing and the HRD out of the VUI.
    unsigned time_scale = 25;

    operator Data() const {
        BitWriter out;
        out.bits(4, 0).bits(3, sub_layers - 1).flag(true);
        profile_tier_level(out, sub_layers);
        out.ue(0).ue(chroma_format).bits(chroma_format == 3 ? 1 : 0, 0).ue(width).ue(height).flag(true);
        for (int edge = 0; edge < 4; ++edge) out.ue(crop / 2);
        out.ue(bit_depth - 8).ue(0).ue(log2_max_lsb - 4).flag(false).ue(4).ue(2).ue(0);
        out.ue(0).ue(log2_ctb_size - 3).ue(0).ue(3).ue(0).ue(0);
        tools(out);
        out.bits(2, 0).flag(true).flag(true).u8(14).bits(4, 0).flag(field_seq).flag(true).flag(false);
        out.flag(time_scale != 0);
        if (time_scale != 0) {
            out.u32(1).u32(time_scale).flag(false).flag(true).bits(3, 0b100).u8(0).bits(15, 0x7FFF);
            for (unsigned i = 0; i < sub_layers; ++i) out.flag(true).ue(0).ue(0).ue(12'499).ue(0).flag(true);
        }
        return unit(kSps, out.bits(2, 0));
    }
};

/// Allows dependent slice segments, and has tiles of uneven widths.
struct Pps {
    unsigned id = 0;
    int init_qp_minus26 = 0;
    unsigned tile_columns = 2;
    unsigned extra_slice_header_bits = 0;

    operator Data() const {
        BitWriter out;
        out.ue(id).ue(0).bits(2, 0b10).bits(3, extra_slice_header_bits).bits(2, 0).ue(0).ue(0).se(init_qp_minus26);
        out.bits(3, 0).se(0).se(0).bits(6, 0b10).ue(tile_columns - 1).ue(0).flag(false);
        for (unsigned i = 1; i < tile_columns; ++i) out.ue(5);
        return unit(kPps, out.bits(8, 0));
    }
};

/// For the default Sps.
struct Slice {
    Type type = kTrailR;
    SliceType slice_type = kP;
    unsigned lsb = 0;
    unsigned address = 0;
    bool dependent = false;
    Pps pps = {};
    unsigned temporal_id = 0;
    size_t size = 40;

    operator Data() const {
        BitWriter out;
        out.flag(address == 0).bits(type >= kBla ? 1 : 0, 0).ue(pps.id);
        if (address != 0) out.flag(dependent).bits(9, address);
        if (!dependent) out.bits(pps.extra_slice_header_bits, 0).ue(slice_type).bits(type == kIdr ? 0 : 4, lsb);
        return unit(type, out.bytes(filler(size)), temporal_id);
    }
};

inline Data delimiter() {
    return unit(kDelimiter, BitWriter().bits(3, 2));
}

inline Data sei(unsigned payload_type, const Data& payload, Type type = kPrefixSei) {
    return unit(type, BitWriter().u8(payload_type).u8(payload.size()).bytes(payload));
}

inline Data recovery_point() {
    return sei(6, {0xD0});
}

inline Data pic_timing(unsigned pic_struct) {
    return sei(1, BitWriter().bits(4, pic_struct).bits(3, 0).u32(0).u32(0).rbsp_trailing_bits().data());
}

}  // namespace test::hevc
