// Supplemental enhancement information: ITU-T H.264 7.3.2.3 and annex D.
#pragma once

#include <optional>

#include "spl/h264/parameter_sets.h"

namespace SPL_H264 {

struct BufferingPeriod {
    struct InitialDelay {
        uint32_t initial_cpb_removal_delay = 0;
        uint32_t initial_cpb_removal_delay_offset = 0;
    };

    uint32_t seq_parameter_set_id = 0;
    /// One for each CPB of the SPS's two sets of HRD parameters.
    std::array<InitialDelay, HrdParameters::kMaxCpbCount> nal{};
    std::array<InitialDelay, HrdParameters::kMaxCpbCount> vcl{};
};

struct ClockTimestamp {
    uint8_t counting_type = 0;
    bool full_timestamp_flag = false;
    uint8_t n_frames = 0;
    uint8_t seconds_value = 0;
    uint8_t minutes_value = 0;
    uint8_t hours_value = 0;
    int32_t time_offset = 0;
};

struct PicTiming {
    /// The values of pic_struct that table D-1 defines.
    static constexpr uint32_t kPicStructCount = 9;

    uint32_t cpb_removal_delay = 0;
    uint32_t dpb_output_delay = 0;
    /// Below kPicStructCount.
    uint8_t pic_struct = 0;
    /// The first of the up to three that the message has.
    std::optional<ClockTimestamp> clock_timestamp;
};

struct RecoveryPoint {
    uint32_t recovery_frame_cnt = 0;
    bool exact_match_flag = false;
    bool broken_link_flag = false;
    uint32_t changing_slice_group_idc = 0;
};

/// The material identifier that AVC-Intra streams carry as unregistered user data, without its framing bytes.
using Umid = std::array<uint8_t, 35>;

/// The messages of one NAL unit, as far as the first of a type from 40 on.
struct H264HdrSEI : H264HdrNU {
    /// Without `active_sps` the messages that depend on it are passed over.
    bool Parse(common::Bytes unit, const H264HdrSeqParSet* active_sps);
    /// Forgets the messages too.
    void Reset();
    bool HasPayloadType(uint32_t type) const { return type < kTypeCount && (payload_types_ >> type & 1) != 0; }

    /// The set that it was parsed with, which a later one with the same id overwrites.
    const H264HdrSeqParSet* sps = nullptr;
    std::optional<BufferingPeriod> buffering_period;
    std::optional<PicTiming> pic_timing;
    std::optional<RecoveryPoint> recovery_point;
    std::optional<Umid> umid;

private:
    static constexpr uint32_t kTypeCount = 40;

    /// `end` is the bit position at which the payload ends. False for a message that has to count as not there.
    bool ReadMessage(uint32_t type, SPL::BitstreamReader& payload, uint64_t end);

    uint64_t payload_types_ = 0;
};

}  // namespace SPL_H264
