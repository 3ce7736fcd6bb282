/*
 * Parses an SEI unit message by message, keeping a few kinds as optional records and a bit for
 * each type that counts as present. Parse clears the former result and notes the SPS; ReadMessage
 * then picks the reader for a payload, and a record is stored only if reading stayed within that
 * payload. Buffering periods and picture timing have field lengths that come from the SPS, so they
 * cannot be read without one.
 */
#include "spl/h264/sei.h"

#include "spl/nal/sei.h"

namespace SPL_H264 {
namespace {

using SPL::BitstreamReader;

uint8_t ReadSmall(BitstreamReader& reader, unsigned bits) {
    return static_cast<uint8_t>(reader.ReadBits(bits));
}

/// i(n), for 0 to 31 bits.
int32_t ReadSigned(BitstreamReader& reader, unsigned bits) {
    // A shift by 32 would be undefined, hence the early return. Otherwise the value's top bit
    // moves to bit 31 and the shift back spreads it: the 5 bits 11111 become 0xF8000000 and then
    // -1.
    if (bits == 0) return 0;
    return static_cast<int32_t>(reader.ReadBits(bits) << (32 - bits)) >> (32 - bits);
}

// D.1.2
BufferingPeriod ReadBufferingPeriod(BitstreamReader& reader, const VuiParameters& vui) {
    const auto read_delays = [&](const HrdParameters& hrd, auto& delays) {
        const unsigned bits = hrd.initial_cpb_removal_delay_length_minus1 + 1;
        for (uint32_t i = 0; hrd.present && i <= hrd.cpb_cnt_minus1; ++i)
            delays[i] = {reader.ReadBits(bits), reader.ReadBits(bits)};
    };
    BufferingPeriod period{.seq_parameter_set_id = reader.ReadUE()};
    read_delays(vui.nal_hrd, period.nal);
    read_delays(vui.vcl_hrd, period.vcl);
    return period;
}

ClockTimestamp ReadClockTimestamp(BitstreamReader& reader, unsigned time_offset_length) {
    ClockTimestamp clock;
    reader.SkipBits(3);  // ct_type, nuit_field_based_flag
    clock.counting_type = ReadSmall(reader, 5);
    clock.full_timestamp_flag = reader.ReadFlag();
    reader.SkipBits(2);  // discontinuity_flag, cnt_dropped_flag
    clock.n_frames = ReadSmall(reader, 8);
    const auto read_part = [&](uint8_t& value, unsigned bits) {
        // A full timestamp has all three parts and no flags. Otherwise a flag precedes each part,
        // and the first clear one ends the list, so hours never come without minutes.
        const bool present = clock.full_timestamp_flag || reader.ReadFlag();
        if (present) value = ReadSmall(reader, bits);
        return present;
    };
    if (read_part(clock.seconds_value, 6) && read_part(clock.minutes_value, 6)) read_part(clock.hours_value, 5);
    clock.time_offset = ReadSigned(reader, time_offset_length);
    return clock;
}

// D.1.3
PicTiming ReadPicTiming(BitstreamReader& reader, const VuiParameters& vui) {
    constexpr uint8_t kNumClockTs[PicTiming::kPicStructCount] = {1, 1, 1, 2, 2, 3, 3, 2, 3};

    PicTiming timing;
    const HrdParameters& hrd = vui.nal_hrd.present ? vui.nal_hrd : vui.vcl_hrd;
    if (hrd.present) {
        timing.cpb_removal_delay = reader.ReadBits(hrd.cpb_removal_delay_length_minus1 + 1);
        timing.dpb_output_delay = reader.ReadBits(hrd.dpb_output_delay_length_minus1 + 1);
    }
    if (!vui.pic_struct_present_flag) return timing;
    timing.pic_struct = ReadSmall(reader, 4);
    // Four bits can hold up to 15 but the table has 9 entries, so this check has to come before
    // the lookup. A value of 5, for example, allows three clock timestamps.
    if (!reader.Require(timing.pic_struct < PicTiming::kPicStructCount)) return timing;
    for (unsigned i = 0; i < kNumClockTs[timing.pic_struct]; ++i) {
        if (!reader.ReadFlag()) continue;  // clock_timestamp_flag
        const ClockTimestamp clock = ReadClockTimestamp(reader, hrd.time_offset_length);
        // Later timestamps are read but dropped, so that the check against the payload's end
        // covers them too.
        if (!timing.clock_timestamp) timing.clock_timestamp = clock;
    }
    return timing;
}

// D.1.8
RecoveryPoint ReadRecoveryPoint(BitstreamReader& reader) {
    return {reader.ReadUE(), reader.ReadFlag(), reader.ReadFlag(), reader.ReadBits(2)};
}

Umid ReadUmid(BitstreamReader& reader) {
    // uuid_iso_iec_11578, and the name of the data.
    constexpr uint32_t kSignature[] = {0xF7493EB3, 0xD4004796, 0x8686C970, 0x7B64372A, common::fourcc("UMID")};
    constexpr std::array kIsDataByte = {true, false, true, true, false, true, true, false};

    Umid umid{};
    for (const uint32_t word : kSignature) reader.Require(reader.ReadBits(32) == word);
    // Each round takes 8 bytes and keeps 5, so 7 rounds fill the 35 bytes exactly. The inner loop
    // does not check the bound itself, so the size has to stay a multiple of 5.
    for (size_t kept = 0; kept < umid.size() && reader.IsOk();) {
        for (const bool is_data : kIsDataByte) {
            const uint8_t byte = ReadSmall(reader, 8);
            if (is_data) umid[kept++] = byte;
        }
    }
    return umid;
}

}  // namespace

bool H264HdrSEI::Parse(common::Bytes unit, const H264HdrSeqParSet* active_sps) {
    Reset();
    sps = active_sps;
    BitstreamReader reader = ReadNalHeader(unit);
    reader.Require(nal_unit_type == NalType::sei);
    SPL_NAL::ReadSeiMessages(reader, [&](uint32_t type, BitstreamReader& payload) {
        if (type >= kTypeCount) return false;
        if (ReadMessage(type, payload, reader.BitPosition())) payload_types_ |= uint64_t{1} << type;
        return true;
    });
    return Conclude(reader);
}

void H264HdrSEI::Reset() {
    H264HdrNU::Reset();
    buffering_period.reset();
    pic_timing.reset();
    recovery_point.reset();
    umid.reset();
    payload_types_ = 0;
}

bool H264HdrSEI::ReadMessage(uint32_t type, BitstreamReader& payload, uint64_t end) {
    const auto keep = [&](auto& record, const auto& message) {
        if (payload.Require(payload.BitPosition() <= end)) record = message;
        return payload.IsOk();
    };
    switch (type) {
        case SPL_NAL::kBufferingPeriod: return sps && keep(buffering_period, ReadBufferingPeriod(payload, sps->vui));
        case SPL_NAL::kPicTiming:
            return sps && sps->vui.timing_info_present_flag && keep(pic_timing, ReadPicTiming(payload, sps->vui));
        case SPL_NAL::kRecoveryPoint: return keep(recovery_point, ReadRecoveryPoint(payload));
        // User data of another kind fails the signature and leaves no record, yet still counts as
        // present.
        case SPL_NAL::kUserDataUnregistered: keep(umid, ReadUmid(payload)); return true;
        // Types without a reader are noted all the same, which is what lets the probe ask for 24,
        // 38 and 39.
        default: return true;
    }
}

}  // namespace SPL_H264
