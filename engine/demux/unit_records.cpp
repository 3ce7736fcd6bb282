/*
 * Builds the payload and timing records for one unit and delivers them to the stream's outputs.
 * fill_au_info turns the unit's flags, positions and private header into a payload record.
 * send_au_info then derives the timing from that record and passes both on through each output's
 * exchange_info. Nothing is kept between calls; a refusal is remembered only as the parser's
 * failure.
 */
#include "engine/demux/unit_records.h"

#include "engine/demux/parser.h"

namespace engine {
namespace {

uint32_t picture_flags(const au_struct& unit) {
    uint32_t flags = 0;
    if (unit.has(AU_I_PICTURE)) {
        flags = KV_PAYLOAD_I_PICTURE;
    } else if (unit.has(AU_P_PICTURE)) {
        flags = KV_PAYLOAD_P_PICTURE;
    } else if (unit.has(AU_B_PICTURE)) {
        flags = KV_PAYLOAD_B_PICTURE;
    }
    if (unit.has(AU_IDR)) flags |= KV_PAYLOAD_IDR;
    if (unit.has(AU_RECOVERY_POINT)) flags |= KV_PAYLOAD_RECOVERY_POINT;
    if (unit.has(AU_PROGRESSIVE)) flags |= KV_PAYLOAD_PROGRESSIVE;
    if (unit.has(AU_INTERLACED)) flags |= KV_PAYLOAD_INTERLACED;
    if (unit.has(AU_SEQUENCE_START)) flags |= KV_PAYLOAD_SEQUENCE_START;
    return flags;
}

// Needs payload.length already set, since frame_size is copied from it. AES3 and HDMV LPCM pass
// whatever their substream_id; the other formats carry a header only with a nonzero one.
void add_private_header(payload_info_struct& payload, const stream_struct& stream, const au_struct& unit) {
    using enum FormatCode;
    const FormatCode format = stream.format_code;
    if (format == aes3_pcm || format == hdmv_lpcm) {
        payload.flags |= format == aes3_pcm ? KV_PAYLOAD_AES3_PCM : KV_PAYLOAD_HDMV_LPCM;
        payload.frame_size = payload.length;
    } else if (stream.substream_id == 0 || !common::is_one_of(format, ac3, eac3, dvd_lpcm, dvd_subpicture)) {
        return;
    }
    if (format == dvd_lpcm) payload.flags |= KV_PAYLOAD_DVD_LPCM | KV_PAYLOAD_LPCM_HEADER;
    payload.header_count = unit.private_header.count;
    std::copy_n(unit.private_header.bytes.begin(), unit.private_header.count, payload.header_bytes);
}

template <typename Record>
bool send_record(bufstream* output, uint32_t id, Record* record) {
    return output->exchange_info(output, 0, id, record, sizeof(Record)) == 0;
}

}  // namespace

payload_info_ex_struct fill_au_info(const input_stream_struct& input, const au_struct& unit, size_t length) {
    payload_info_ex_struct record{
        .payload = {.length = static_cast<uint32_t>(length),
                    .flags = picture_flags(unit),
                    .packet_position = unit.packet_file_pos,
                    .unit_position = unit.file_pos,
                    .pts = unit.pts},
        .marker_count = unit.marker_count,
    };
    if (!input.unparsed) record.payload.flags |= KV_PAYLOAD_WHOLE_UNIT;
    // A whole unit always counts as a start; in an unparsed stream only a piece marked
    // payload_start does.
    if (!input.unparsed || unit.payload_start) record.payload.flags |= KV_PAYLOAD_START;
    add_private_header(record.payload, input.stream, unit);
    return record;
}

// With pts 1000 and duration 400 the end is 1400; with duration 0 or less it is 0.
timing_info_struct timing_of(const payload_info_struct& payload, int64_t duration) {
    return {
        .start_time = payload.pts,
        .end_time = duration > 0 ? payload.pts + duration : 0,
        .length = payload.length,
        .start_valid = common::is_time(payload.pts),
    };
}

bool send_au_info(input_stream_struct& input, payload_info_ex_struct& record, const au_struct& unit) {
    timing_info_struct timing = timing_of(record.payload, input.stream.get_au_duration(unit.flags));
    // Negative ticks mean that no clock is known, so clock_valid stays unset.
    if (unit.pcr.ticks >= 0) {
        timing.clock_valid = 1;
        timing.clock = unit.pcr.ticks;
        timing.clock_estimated = unit.pcr.estimated;
    }
    // Stops at the first refusal: outputs earlier in the list already have their records, later
    // ones get none. Without outputs the result is true.
    const bool is_taken = std::ranges::all_of(input.outputs, [&](bufstream* output) {
        return send_record(output, KV_INFO_TIMING, &timing) && send_record(output, KV_INFO_PAYLOAD, &record.payload) &&
               send_record(output, KV_INFO_PAYLOAD_EX, &record);
    });
    if (!is_taken) input.parser.fail();
    return is_taken;
}

}  // namespace engine
