// Writes the NAL units of H.264 and MVC. A slice has a true header and no picture.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "tests/support/bit_writer.h"

namespace test::h264 {

/// Writes a part of a header.
using Fields = std::function<void(BitWriter&)>;

inline Data nal(uint8_t header, BitWriter rbsp) {
    return nal_unit({header}, rbsp.rbsp_trailing_bits().data());
}

/// frame_num and pic_order_cnt_lsb have 4 bits. The picture has 20 by 15 macroblocks or pairs of them.
struct Sps {
    uint8_t profile = 77;
    uint8_t constraints = 0;
    uint8_t level = 30;
    uint32_t id = 0;
    /// Written for the profiles that have it. With 3 the colour planes are separate.
    uint32_t chroma_format = 1;
    uint32_t bit_depth_minus8 = 0;
    /// The second delta_scale of the one scaling list.
    int32_t scaling_delta = -9;
    uint32_t log2_max_frame_num_minus4 = 0;
    Fields order = [](BitWriter& out) { out.ue(0).ue(0); };
    uint32_t width_in_mbs = 20;
    bool frames_only = true;
    /// Left, right, top, bottom.
    std::array<uint32_t, 4> crop{};
    uint8_t aspect_ratio_idc = 0;
    uint32_t num_units_in_tick = 1;
    uint32_t time_scale = 50;
    bool fixed_frame_rate = true;
    /// Of 1,280,000 bits a second, with delays and time offsets of 8 bits.
    bool nal_hrd = false;
    bool vcl_hrd = false;
    bool pic_struct = false;
    /// Other than 0 for a subset SPS.
    uint32_t views = 0;
    /// Where the RBSP ends, that many bits into the VUI, as some encoders end it.
    std::optional<size_t> vui_bits;

    Data data() const {
        BitWriter out;
        out.u8(profile).u8(constraints).u8(level).ue(id);
        if (profile >= 100 || profile == 44) {
            out.ue(chroma_format).bits(chroma_format == 3 ? 1 : 0, 1).ue(bit_depth_minus8).ue(bit_depth_minus8);
            // A scaling list.
            out.flag(false).flag(true).flag(true).se(1).se(scaling_delta).bits(chroma_format == 3 ? 11 : 7, 0);
        }
        order(out.ue(log2_max_frame_num_minus4));
        out.ue(2).flag(false).ue(width_in_mbs - 1).ue(14).flag(frames_only).bits(frames_only ? 0 : 1, 0).flag(true);
        out.flag(true).ue(crop[0]).ue(crop[1]).ue(crop[2]).ue(crop[3]);
        const size_t vui_start = out.flag(true).bit_count();
        out.flag(true).u8(aspect_ratio_idc).bits(3, 0);
        out.flag(true).u32(num_units_in_tick).u32(time_scale).flag(fixed_frame_rate);
        for (const bool present : {nal_hrd, vcl_hrd}) {
            out.flag(present);
            if (present) out.ue(0).u8(0x10).ue(9999).ue(9).flag(true).bits(5, 7).bits(5, 7).bits(5, 7).bits(5, 8);
        }
        out.bits(nal_hrd || vcl_hrd ? 1 : 0, 0).flag(pic_struct);
        out.flag(true).flag(true).ue(0).ue(0).ue(9).ue(9).ue(2).ue(4);
        if (views != 0) out.flag(true).ue(views - 1);
        if (vui_bits) out.truncate(vui_start + *vui_bits);
        return nal(views != 0 ? 0x6F : 0x67, out);
    }
};

inline Data subset_sps() {
    return Sps{.profile = 128, .views = 2}.data();
}

struct Pps {
    uint32_t id = 0;
    uint32_t sps_id = 0;
    Fields slice_groups = [](BitWriter& out) { out.ue(0); };
    /// P and B slices have a table of weights. The lists have 1 and 2 entries.
    bool weighted = false;

    Data data() const {
        BitWriter out;
        slice_groups(out.ue(id).ue(sps_id).bits(2, 0));
        return nal(0x68, out.ue(0).ue(1).flag(weighted).bits(2, weighted ? 1 : 0).se(-3).se(0).se(0).bits(3, 0));
    }
};

enum SliceType : uint8_t { kP, kB, kI };
enum Structure : uint8_t { kProgressive, kFrame, kTop, kBottom };

struct Slice {
    static constexpr int32_t kQpDelta = -7;

    SliceType type = kP;
    bool idr = false;
    uint32_t frame_num = 0;
    /// Left out for the other two types of picture order count.
    std::optional<uint32_t> order_lsb = 0;
    /// kProgressive goes with an SPS of frames only, the others with any other.
    Structure structure = kProgressive;
    bool reference = true;
    bool dependent = false;
    uint32_t pps_id = 0;
    uint32_t first_mb = 0;
    bool colour_plane = false;
    /// In place of the least that can stand between the order count and slice_qp_delta.
    Fields references{};
    /// delta_pic_order_cnt[0], for type 1 without delta_pic_order_always_zero_flag.
    std::optional<int32_t> order_delta{};

    Data data() const {
        BitWriter out;
        if (dependent) out.flag(false).flag(!idr).bits(6, 0).bits(10, 1).bits(6, 1);
        out.ue(first_mb).ue(type).ue(pps_id).bits(colour_plane ? 2 : 0, 2).bits(4, frame_num);
        if (structure != kProgressive) out.flag(structure != kFrame);
        if (structure >= kTop) out.flag(structure == kBottom);
        if (idr) out.ue(0);
        if (order_lsb) out.bits(4, *order_lsb);
        if (order_delta) out.se(*order_delta);
        if (references) {
            references(out);
        } else {
            out.bits(type == kB ? 4 : type == kP ? 2 : 0, 0).bits(!reference ? 0 : idr ? 2 : 1, 0);
        }
        const auto header = static_cast<uint8_t>((reference ? 0x60 : 0) | (dependent ? 20 : idr ? 5 : 1));
        return nal(header, out.se(kQpDelta).bytes(filler(200)));
    }
};

inline Data idr_slice() {
    return Slice{.type = kI, .idr = true}.data();
}

inline Data p_slice(uint32_t frame_num) {
    return Slice{.frame_num = frame_num, .order_lsb = 2 * frame_num}.data();
}

inline Data dependent_slice(uint32_t frame_num) {
    return Slice{.idr = frame_num == 0, .frame_num = frame_num, .order_lsb = 2 * frame_num, .dependent = true}.data();
}

inline Data delimiter() {
    return nal_unit({9}, {0xF0});
}

inline Data view_delimiter() {
    return nal_unit({24}, {0xF0});
}

inline Data prefix() {
    return nal_unit({0x6E}, {0x40, 0, 7});
}

inline Data message(uint8_t type, const Data& payload) {
    return join({{type, static_cast<uint8_t>(payload.size())}, payload});
}

inline Data sei(const std::vector<Data>& messages) {
    return nal(6, BitWriter().bytes(join(messages)));
}

inline Data recovery_point(uint32_t frame_count = 0) {
    return message(6, BitWriter().ue(frame_count).bits(4, 8).rbsp_trailing_bits().data());
}

}  // namespace test::h264
