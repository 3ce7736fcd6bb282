// Hosts are compiled against these offsets, so none may ever move. The headers themselves assert the sizes.
#include <cstddef>

#include "kv_demux/mp2demux.h"
#include "kv_demux/mpegdemux.h"

// Pins the byte offsets of the public records at compile time, so a field that moves stops the
// build. The macro looks up the name Record where it is used, and each namespace gives that name
// to one record, which lets the same short check serve them all. There is nothing to run. The
// numbers assume 8-byte pointers, and many of them hold only while the records are packed without
// padding.
#define AT(field, offset) (offsetof(Record, field) == (offset))

// clang-format off
namespace demux_callbacks_struct_layout {
using Record = demux_callbacks_struct;
// A check also guards what lies in front of its field: error stays at 48 only if the fields
// between release and it keep their total size.
static_assert(AT(context, 0) && AT(allocate, 8) && AT(release, 16) && AT(error, 48) && AT(progress, 56));
static_assert(AT(warning, 64) && AT(info, 72));
}

namespace mp2dmux_aux_callbacks_struct_layout {
using Record = mp2dmux_aux_callbacks_struct;
static_assert(AT(index_build_query, 0) && AT(abort_query, 8) && AT(decryptor_provider, 16));
}

namespace mp2dmux_settings_layout {
using Record = mp2dmux_settings;
// The first callback sits at 12, right behind external_io at 8. Natural alignment would move it to
// 16, so this line fails if the packing is lost.
static_assert(AT(scan_size_mb, 0) && AT(stream_mask, 4) && AT(external_io, 8) && AT(mp2_external_open_callback, 12));
static_assert(AT(mp2_external_open_callbackW, 20) && AT(mp2_external_seek_callback, 28));
static_assert(AT(mp2_external_read_callback, 36) && AT(mp2_external_close_callback, 44));
static_assert(AT(mp2_external_context, 52) && AT(external_file_size, 60) && AT(skip_index, 69));
// The fields from 72 to 75 are one byte apart; widening one of them would push all later fields
// on.
static_assert(AT(skip_tail_scan, 70) && AT(index_policy, 72) && AT(index_in_use, 73) && AT(extra_video_units, 74));
// Both of these start at odd offsets and have 8 bytes each: 91 + 8 = 99 and 99 + 8 = 107.
static_assert(AT(ifo_as_menu, 75) && AT(external_io_settings_ptr, 91) && AT(legacy_index_bs, 99));
static_assert(AT(es_needs_index, 107) && AT(growing_file, 108));
}

namespace external_io_settings_layout {
using Record = external_io_settings;
static_assert(AT(pfn_kv_external_open, 0) && AT(pfn_kv_external_openW, 8) && AT(pfn_kv_external_seek, 16));
// Here file_size comes before context, while mp2dmux_settings has its context at 52 and its file
// size at 60. The two groups can't be copied as one block.
static_assert(AT(pfn_kv_external_read, 24) && AT(pfn_kv_external_close, 32) && AT(file_size, 40) && AT(context, 48));
}

namespace bufstream_layout {
using Record = bufstream;
static_assert(AT(available_bytes, 0) && AT(request_bytes, 8) && AT(confirm_bytes, 16) && AT(copy_bytes, 24));
// 16 bytes separate exchange_info from close_stream, so something of pointer size still fits
// between them at 48.
static_assert(AT(chunk_size, 32) && AT(exchange_info, 40) && AT(close_stream, 56) && AT(free_stream, 64));
static_assert(AT(hook_context, 72) && AT(state, 80));
}

namespace mp2dmux_file_info_struct_layout {
using Record = mp2dmux_file_info_struct;
// The first two fields match mpgdmux_file_info_struct, but file_size is at 8 here and at 16 there.
static_assert(AT(program_count, 0) && AT(system_stream_type, 4) && AT(file_size, 8) && AT(ts_packet_size, 20));
static_assert(AT(flags, 24));
}

namespace mp2dmux_program_info_struct_layout {
using Record = mp2dmux_program_info_struct;
static_assert(AT(program_number, 0) && AT(pmt_pid, 4) && AT(pcr_pid, 8) && AT(stream_count, 12) && AT(angle_count, 16));
static_assert(AT(section_syntax_indicator, 24) && AT(private_indicator, 25) && AT(program_info_length, 26));
// The descriptors start at 30, right behind the length at 26, and duration follows at 30 + 8 = 38.
static_assert(AT(program_descriptors, 30) && AT(duration, 38));
}

namespace mp2dmux_stream_format_struct_layout {
using Record = mp2dmux_stream_format_struct;
// A single byte for stream_type puts pid at 1, so even this early field is unaligned.
static_assert(AT(stream_type, 0) && AT(pid, 1) && AT(stream_id, 5) && AT(substream_id, 6) && AT(descriptor_length, 7));
static_assert(AT(descriptors, 11) && AT(pes_scrambling, 19) && AT(ts_scrambling, 20) && AT(format_info, 21));
static_assert(AT(format_code, 25) && AT(format_block, 29) && AT(config_length, 69) && AT(config, 77));
// Times at the odd offsets 85 and 93 have to be read through the packed record or copied; a plain
// int64_t pointer to them would be misaligned.
static_assert(AT(first_pts, 85) && AT(duration, 93) && AT(has_discontinuity, 101) && AT(view_count, 102));
static_assert(AT(view_index, 106) && AT(cue_stream_type, 110) && AT(component_tag, 111));
}

namespace index_entry_struct_layout {
using Record = index_entry_struct;
// The two bytes of temporal_reference start at 25 and put flags at 27.
static_assert(AT(position, 0) && AT(time, 8) && AT(dts, 16) && AT(picture_type, 24) && AT(temporal_reference, 25));
static_assert(AT(flags, 27));
}

namespace payload_info_struct_layout {
using Record = payload_info_struct;
static_assert(AT(data, 0) && AT(length, 8) && AT(flags, 12) && AT(packet_position, 16) && AT(unit_position, 24));
// The 32 bytes from 40 to 71 belong to header_bytes, with header_count directly behind.
static_assert(AT(pts, 32) && AT(header_bytes, 40) && AT(header_count, 72) && AT(end_of_stream, 73));
static_assert(AT(frame_size, 74));
}

namespace payload_info_ex_struct_layout {
using Record = payload_info_ex_struct;
// The plain record comes first, so the address of the extended one is also that of its payload.
// Growing payload_info_struct would move marker_count too.
static_assert(AT(payload, 0) && AT(marker_count, 82));
}

namespace timing_info_struct_layout {
using Record = timing_info_struct;
// These are the flags and the clock that the stream tests read from each unit; start_valid at 21
// has an odd offset.
static_assert(AT(start_time, 0) && AT(end_time, 8) && AT(length, 16) && AT(start_valid, 21) && AT(clock_valid, 32));
static_assert(AT(clock, 40) && AT(clock_estimated, 64));
}

namespace mp2dmux_parser_settings_layout {
using Record = mp2dmux_parser_settings;
static_assert(AT(file_buffer_size, 0) && AT(sample_format_output, 28) && AT(pcm_conversion, 29));
static_assert(AT(keep_aes3_payload, 30));
}

namespace mp2dmux_stream_settings_layout {
using Record = mp2dmux_stream_settings;
// Both indexes come before output. The single-byte switches follow from 16 on, and their order
// also fixes the order in which designated initializers may name them.
static_assert(AT(program_index, 0) && AT(stream_index, 4) && AT(output, 8) && AT(pull, 16) && AT(mvc_combine, 17));
static_assert(AT(pes_output, 18) && AT(unparsed, 19));
}

namespace mp2dmux_seek_settings_layout {
using Record = mp2dmux_seek_settings;
// Three 4-byte fields put target_time at 12, and result_time follows 8 bytes later at 20.
static_assert(AT(parser, 0) && AT(program_index, 4) && AT(stream_index, 8) && AT(target_time, 12));
static_assert(AT(result_time, 20) && AT(next_key_frame, 28) && AT(previous_key_frame, 29) && AT(seek_option, 30));
static_assert(AT(dvd_angle, 31));
}

namespace mp2dmux_psi_callback_settings_layout {
using Record = mp2dmux_psi_callback_settings;
// A positional initializer fills parser, pid, data_callback and context in this order, so swapping
// fields would break such callers as well.
static_assert(AT(parser, 0) && AT(pid, 4) && AT(data_callback, 8) && AT(context, 16) && AT(flags, 24));
static_assert(AT(record_callback, 28));
}

namespace mp2dmux_sm_init_settings_layout {
using Record = mp2dmux_sm_init_settings;
static_assert(AT(input, 0) && AT(flags, 8));
}

namespace mp2dmux_sm_stream_settings_layout {
using Record = mp2dmux_sm_stream_settings;
// With output in front, program_index and stream_index lie 8 bytes further on than in
// mp2dmux_stream_settings, and pes_output and unparsed one byte earlier.
static_assert(AT(output, 0) && AT(program_index, 8) && AT(stream_index, 12) && AT(mvc_combine, 16));
static_assert(AT(pes_output, 17) && AT(unparsed, 18));
}

namespace mpgdmux_settings_layout {
using Record = mpgdmux_settings;
static_assert(AT(ifo_as_menu, 0) && AT(dvd_title, 4) && AT(dvd_language_unit, 8) && AT(dvd_angle, 12));
// The split group starts with its switch at 24 and has its callbacks from 28 on; the external
// group repeats the pattern at 52 and 56.
static_assert(AT(scan_size_mb, 16) && AT(stream_mask, 20) && AT(split_read, 24) && AT(split_seek_callback, 28));
static_assert(AT(split_read_callback, 36) && AT(split_context, 44) && AT(external_io, 52));
static_assert(AT(external_open_callback, 56) && AT(external_open_callbackW, 64) && AT(external_seek_callback, 72));
static_assert(AT(external_read_callback, 80) && AT(external_close_callback, 88) && AT(external_context, 96));
static_assert(AT(external_file_size, 104));
}

namespace mpgdmux_file_info_struct_layout {
using Record = mpgdmux_file_info_struct;
static_assert(AT(program_count, 0) && AT(system_stream_type, 4) && AT(title_count, 8) && AT(angle_count, 12));
// file_size is followed by ts_packet_size only at 52, so 36 bytes in between are held in place by
// this check.
static_assert(AT(file_size, 16) && AT(ts_packet_size, 52) && AT(flags, 56) && AT(data_start, 60) && AT(data_end, 68));
}

namespace program_info_struct_layout {
using Record = program_info_struct;
// The record agrees with mp2dmux_program_info_struct up to stream_count. At 16 the other one has
// angle_count, so neither can be read as the other.
static_assert(AT(program_number, 0) && AT(pmt_pid, 4) && AT(pcr_pid, 8) && AT(stream_count, 12));
static_assert(AT(section_syntax_indicator, 16) && AT(private_indicator, 17) && AT(program_info_length, 18));
static_assert(AT(program_descriptors, 22));
}

namespace stream_info_struct_layout {
using Record = stream_info_struct;
// stream_type takes 4 bytes here and one byte in mp2dmux_stream_format_struct, which shifts all
// that follows.
static_assert(AT(stream_type, 0) && AT(stream_kind, 4) && AT(pid, 8) && AT(stream_id, 12) && AT(substream_id, 13));
static_assert(AT(descriptor_length, 14) && AT(descriptors, 18) && AT(pes_scrambling, 26) && AT(ts_scrambling, 27));
static_assert(AT(mpeg1_stream, 28));
}

namespace mpgdmux_parser_settings_layout {
using Record = mpgdmux_parser_settings;
// Both callbacks come before the one nav_context at 20, each 8 bytes long: 4, 12, 20.
static_assert(AT(buffer_size, 0) && AT(pci_callback, 4) && AT(dsi_callback, 12) && AT(nav_context, 20));
static_assert(AT(reread_after_seek, 28));
}

namespace ts_decryptor_struct_layout {
using Record = ts_decryptor_struct;
static_assert(AT(context, 0) && AT(decrypt, 8));
}

namespace mp2dmux_video_format_layout {
using Record = mp2dmux_video_format;
// profile and level have two bytes each, which lets bit_rate start at 4.
static_assert(AT(profile, 0) && AT(level, 2) && AT(bit_rate, 4) && AT(frame_period, 8) && AT(width, 16));
static_assert(AT(height, 20) && AT(aspect_x, 24) && AT(aspect_y, 28) && AT(flags, 36) && AT(display_frame_period, 40));
}

namespace mp2dmux_audio_format_layout {
using Record = mp2dmux_audio_format;
static_assert(AT(layer, 0) && AT(channels, 2) && AT(sample_rate, 4) && AT(byte_rate, 8) && AT(bits_per_sample, 12));
// Three single bytes from 16 to 18 are followed by flags at 28, so the bytes from 19 to 27 have to
// keep their total size.
static_assert(AT(lpcm_emphasis, 16) && AT(lpcm_mute, 17) && AT(lpcm_dynamic_range, 18) && AT(flags, 28));
}

namespace mpgdmux_stream_settings_layout {
using Record = mpgdmux_stream_settings;
static_assert(AT(program_index, 0) && AT(stream_index, 4) && AT(output, 8));
}

namespace mpgdmux_sm_init_settings_layout {
using Record = mpgdmux_sm_init_settings;
// The stream type comes first and takes 4 bytes, so input lies at 4; in mp2dmux_sm_init_settings
// input is at 0.
static_assert(AT(system_stream_type, 0) && AT(input, 4));
}

namespace mpgdmux_sm_stream_settings_layout {
using Record = mpgdmux_sm_stream_settings;
// All three ids have 4 bytes here, though a stream id fits in one, and output lands at 12.
static_assert(AT(pid, 0) && AT(stream_id, 4) && AT(substream_id, 8) && AT(output, 12));
}

namespace mp2dmux_ts_packet_info_struct_layout {
using Record = mp2dmux_ts_packet_info_struct;
static_assert(AT(transport_error_indicator, 0) && AT(payload_unit_start_indicator, 1) && AT(transport_priority, 2));
// pid needs 13 bits and so has two bytes, 3 and 4; the flags around it have one each.
static_assert(AT(pid, 3) && AT(transport_scrambling_control, 5) && AT(adaptation_field_control, 6));
static_assert(AT(continuity_counter, 7) && AT(adaptation_field_length, 8) && AT(discontinuity_indicator, 9));
static_assert(AT(random_access_indicator, 10) && AT(elementary_stream_priority_indicator, 11) && AT(pcr_flag, 12));
static_assert(AT(opcr_flag, 13) && AT(splicing_point_flag, 14) && AT(transport_private_data_flag, 15));
// A clock reference is split as in the stream: 8 bytes for the base at 17 and two for the
// extension at 25. The original reference repeats this from 27 on.
static_assert(AT(adaptation_field_extension_flag, 16) && AT(program_clock_reference_base, 17));
static_assert(AT(program_clock_reference_extension, 25) && AT(original_program_clock_reference_base, 27));
static_assert(AT(original_program_clock_reference_extension, 35) && AT(splice_countdown, 37));
static_assert(AT(transport_private_data_length, 38) && AT(private_data_byte, 39));
// private_data_byte has room for 255 bytes, 39 + 255 = 294, the most that the one-byte length at
// 38 can announce.
static_assert(AT(adaptation_field_extension_length, 294) && AT(ltw_flag, 295) && AT(piecewise_rate_flag, 296));
static_assert(AT(seamless_splice_flag, 297) && AT(ltw_valid_flag, 298) && AT(ltw_offset, 299));
// The splice time stays in its three coded parts of 3, 15 and 15 bits, at 306, 307 and 309;
// together they make the 33 bits of a DTS.
static_assert(AT(piecewise_rate, 301) && AT(splice_type, 305) && AT(dts_next_au_32_30, 306));
static_assert(AT(dts_next_au_29_15, 307) && AT(dts_next_au_14_0, 309) && AT(data, 439) && AT(data_length, 447));
// data takes 8 bytes from 439, its length 4 from 447 and the clock 8 from 451, which leaves
// clock_estimated at 459.
static_assert(AT(clock, 451) && AT(clock_estimated, 459));
}
// clang-format on
