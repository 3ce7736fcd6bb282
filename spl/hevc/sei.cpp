/*
 * Reads the SEI messages of one NAL unit and keeps the contents of buffering periods and picture
 * timings; other types leave at most a mark that they occurred. Widths and presence of the fields
 * come from the HRD and VUI of a sequence parameter set. A buffering period names that set itself,
 * while picture timing goes by the last buffering period stored, so one object has to parse the
 * units in stream order.
 */
#include "spl/hevc/sei.h"

#include <span>

namespace SPL_HEVC {

using SPL::BitstreamReader;

bool THEVCHdrSEI::Parse(common::Bytes unit, const ParameterSets& sets) {
    message_count = 0;
    payload_types_.reset();
    BitstreamReader reader = Enter(unit);
    reader.Require(IsSei(nal_unit_type));
    SPL_NAL::ReadSeiMessages(reader, [&](uint32_t type, BitstreamReader& payload) {
        ++message_count;
        if (ParseMessage(type, payload, sets)) payload_types_.set(type);
        return true;
    });
    return Conclude(reader);
}

/// Whether the message is to be recorded.
bool THEVCHdrSEI::ParseMessage(uint32_t type, BitstreamReader& reader, const ParameterSets& sets) {
    switch (type) {
        case SPL_NAL::kBufferingPeriod: return ParseBufferingPeriod(reader, sets);
        case SPL_NAL::kPicTiming: return ParsePicTiming(reader, sets);
        // payload_types_ has 256 bits and its set() throws beyond them, so a message of type 300
        // is counted but not recorded.
        default: return type < payload_types_.size();
    }
}

bool THEVCHdrSEI::ParseBufferingPeriod(BitstreamReader& reader, const ParameterSets& sets) {
    const THEVCHdrSPS* sps = sets.sps.Find(reader.ReadUE());
    // Returning before anything is assigned keeps the earlier buffering period, and with it the id
    // that ParsePicTiming looks up.
    if (!sps || !reader.IsOk()) return false;
    const hevc_hrd_parameters_t& hrd = sps->vui.hrd;

    hevc_buffering_period_t& period = buffering_period;
    period = {.bp_seq_parameter_set_id = sps->GetId()};
    period.irap_cpb_params_present_flag = !hrd.sub_pic_hrd_params_present_flag && reader.ReadFlag();
    if (period.irap_cpb_params_present_flag) {
        // Lengths are stored minus 1. In a set without HRD parameters they stay at 23, which makes
        // these fields 24 bits wide.
        period.cpb_delay_offset = reader.ReadBits(hrd.au_cpb_removal_delay_length_minus1 + 1);
        period.dpb_delay_offset = reader.ReadBits(hrd.dpb_output_delay_length_minus1 + 1);
    }
    period.concatenation_flag = reader.ReadFlag();
    period.au_cpb_removal_delay_delta_minus1 = reader.ReadBits(hrd.au_cpb_removal_delay_length_minus1 + 1);

    const uint32_t bits = hrd.initial_cpb_removal_delay_length_minus1 + 1;
    const uint32_t alt_bits = hrd.sub_pic_hrd_params_present_flag || period.irap_cpb_params_present_flag ? bits : 0;
    const auto read_buffers = [&](std::span<hevc_buffering_period_t::InitialRemoval> buffers) {
        // GetCpbCount() is at most 32, the size of both arrays, so first() stays in range. Braces
        // evaluate the reads from left to right, in stream order.
        for (auto& buffer : buffers.first(hrd.sub_layers[0].GetCpbCount()))
            buffer = {reader.ReadBits(bits), reader.ReadBits(bits), reader.ReadBits(alt_bits),
                      reader.ReadBits(alt_bits)};
    };
    if (hrd.nal_hrd_parameters_present_flag) read_buffers(period.nal);
    if (hrd.vcl_hrd_parameters_present_flag) read_buffers(period.vcl);
    return true;
}

bool THEVCHdrSEI::ParsePicTiming(BitstreamReader& reader, const ParameterSets& sets) {
    // Until a buffering period has been stored the id is 0, so set 0 is looked up.
    const THEVCHdrSPS* sps = sets.sps.Find(buffering_period.bp_seq_parameter_set_id);
    if (!sps) return false;
    const hevc_hrd_parameters_t& hrd = sps->vui.hrd;

    pic_timing = {};
    if (sps->vui.frame_field_info_present_flag) {
        pic_timing.pic_struct = reader.ReadBits(4);
        pic_timing.source_scan_type = reader.ReadBits(2);
        pic_timing.duplicate_flag = reader.ReadFlag();
    }
    if (hrd.HasDelays()) {
        pic_timing.au_cpb_removal_delay_minus1 = reader.ReadBits(hrd.au_cpb_removal_delay_length_minus1 + 1);
        pic_timing.pic_dpb_output_delay = reader.ReadBits(hrd.dpb_output_delay_length_minus1 + 1);
        if (hrd.sub_pic_hrd_params_present_flag)
            pic_timing.pic_dpb_output_du_delay = reader.ReadBits(hrd.dpb_output_delay_du_length_minus1 + 1);
    }
    return true;
}

}  // namespace SPL_HEVC
