/// @file
/// The mp2Demux family: takes an input apart into access units with their times, picture types and positions.
///
/// A host calls mp2DemuxNew and mp2DemuxOpen, looks at the programs and streams, makes a parser with
/// mp2DemuxNewParser, gives it outputs with mp2DemuxAddStream, calls mp2DemuxPush until it returns 0, and ends with
/// mp2DemuxFree. Input that arrives in pieces goes through mp2DemuxStreamModeInit in place of Open.
///
/// Throughout:
/// - Times are in ticks of 27 MHz, and -1 stands for a missing time stamp. Positions are byte offsets over all the
///   files of the input, one after the other.
/// - Programs and streams count from 0, parsers from 1 to 64.
/// - A function returns 0 on success and 1 on failure unless it says otherwise. The `error` callback gets the reason.
///   A null instance gives the failure value without a message.
/// - Zero a record before filling it in: zero is the default of every setting. The library copies what it needs during
///   the call, and keeps pointers only to bufstreams, decryptors and contexts.
/// - The library makes no threads. An instance serves one thread at a time; separate instances share nothing. No
///   callback, and no slot of a bufstream, may call back into the instance that is calling it.
/// - All that the library has to say goes to the callbacks; it writes nothing to the process's standard output.
#pragma once

#include <stdint.h>

#include "kv_demux/bufstream.h"
#include "kv_demux/callbacks.h"
#include "kv_demux/decryptor.h"
#include "kv_demux/export.h"
#include "kv_demux/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/// @name The values of mp2dmux_settings::index_policy
/// @{
#define KV_INDEX_POLICY_BUILD 0  ///< Build the index.
#define KV_INDEX_POLICY_FAIL 1   ///< Fail Open, without a message.
#define KV_INDEX_POLICY_ASK 2    ///< Ask `index_build_query`; so does every higher value.
/// @}

/// @name The flags of mp2dmux_video_format
/// @{
#define KV_VIDEO_INTERLACED 0x1u
#define KV_VIDEO_PROGRESSIVE 0x2u
#define KV_VIDEO_PULLDOWN 0x4u             ///< Fields or frames are repeated for display.
#define KV_VIDEO_TOP_FIELD_FIRST 0x10u     ///< The first I picture shows its top field first.
#define KV_VIDEO_BOTTOM_FIELD_FIRST 0x20u  ///< It does not.
/// @}

/// The flag of mp2dmux_audio_format: dependent E-AC-3 substreams accompany a plain AC-3 core.
#define KV_AUDIO_AC3_EXTENSION 0x8u

/// The flag of mp2dmux_psi_callback_settings: report whole 188-byte packets, not just their payload.
#define KV_PSI_WHOLE_PACKETS 0x1u

/// The flag of mp2dmux_sm_init_settings: describe a transport stream by its PAT and PMT alone, without waiting for the
/// data of its streams.
#define KV_STREAM_MODE_WEAK_DETECTION 0x1u

/// One demultiplexer, from mp2DemuxNew to mp2DemuxFree.
typedef struct mp2dmux_instance_t mp2dmux_instance_t;

#pragma pack(push, 1)

/// The settings of an instance.
typedef struct mp2dmux_settings {
    /// How many MiB detection and the search for each stream's format may read. With 0 or less, detection reads 10 MiB
    /// (500 MiB when `stream_mask` is 5 or more) and the search for formats has no limit. A stream other than video
    /// whose format the search of a file has not found by its end is KV_FORMAT_UNSUPPORTED, and goes out as it is;
    /// where this limit ends the search first, it stays KV_FORMAT_UNKNOWN and is searched for as it is delivered.
    int32_t scan_size_mb;
    /// Ends the search for streams as soon as these are found: 1 video, 2 audio, 3 both, 4 a subpicture, 7 all three.
    /// 0 searches the whole window. It applies to program streams and, from 1 to 3, to transport streams without a PAT.
    uint32_t stream_mask;
    /// Non-zero reads media files through the host: by `external_io_settings_ptr` when that is set, or else by the five
    /// callbacks below. IFO files, play lists and external index files are still read from the file system.
    uint32_t external_io;
    /// Opens a file by its 8-bit name. Returns a handle, or -1 on failure. One of the two open callbacks is enough.
    int32_t (*mp2_external_open_callback)(void* context, const char* name);
    /// The same by a UTF-16 name.
    int32_t (*mp2_external_open_callbackW)(void* context, const uint16_t* name);
    /// Moves to a byte position counted from the start of the file. Returns 0 on success.
    int32_t (*mp2_external_seek_callback)(void* context, int32_t handle, int64_t position);
    /// Reads up to `length` bytes. Returns their number, 0 at the end of the file and a negative value on failure.
    int32_t (*mp2_external_read_callback)(void* context, int32_t handle, uint8_t* buffer, uint32_t length);
    /// Closes a file.
    void (*mp2_external_close_callback)(void* context, int32_t handle);
    /// The first argument of the five callbacks.
    void* mp2_external_context;
    /// The size in bytes of the input behind the five callbacks.
    int64_t external_file_size;
    uint8_t reserved0[1];
    /// Non-zero: Open neither reads nor builds an index, nor reads the end of the input. Durations stay unknown.
    uint8_t skip_index;
    /// Non-zero: Open does not read the end of the input. Durations stay unknown, and a time seek can only go to the
    /// start.
    uint8_t skip_tail_scan;
    uint8_t reserved1[1];
    /// KV_INDEX_POLICY_*: what Open does when the input's time stamps call for an index and none was given.
    uint8_t index_policy;
    /// Non-zero: Open reads or builds an index whatever the time stamps and `index_policy` say, unless `skip_index` is
    /// set or the input is an IFO file.
    uint8_t index_in_use;
    /// How many I pictures beyond 2 Open looks at in each video stream.
    uint8_t extra_video_units;
    /// Non-zero opens the menu of a title set's IFO file, not its titles.
    uint32_t ifo_as_menu;
    uint8_t reserved2[12];
    /// File access with pointer-sized handles, or null; see `external_io`. mp2DemuxNew copies the record.
    const external_io_settings* external_io_settings_ptr;
    /// A second index in the older "VINF"/"AINF" format, which Open reads after the one it is given; or null.
    bufstream* legacy_index_bs;
    /// Non-zero: an elementary stream always calls for an index.
    uint8_t es_needs_index;
    /// Non-zero: the input is still being written; see mp2DemuxUpdateFilesize. Ignored for IFO files and play lists.
    uint8_t growing_file;
    uint8_t reserved3[54];
} mp2dmux_settings;
KV_DEMUX_ASSERT_SIZE(mp2dmux_settings, 163);

/// What an input is.
typedef struct mp2dmux_file_info_struct {
    /// The number of programs; on a DVD, of titles.
    uint32_t program_count;
    /// KV_SYSTEM_*.
    uint32_t system_stream_type;
    /// The bytes of all the input's files together.
    int64_t file_size;
    uint8_t reserved0[4];
    /// Transport streams: 188, 192 or 204 bytes.
    uint32_t ts_packet_size;
    /// KV_FILE_*.
    uint32_t flags;
    uint8_t reserved1[64];
} mp2dmux_file_info_struct;
KV_DEMUX_ASSERT_SIZE(mp2dmux_file_info_struct, 92);

#ifndef KV_DEMUX_HAS_FILE_INFO_STRUCT
#define KV_DEMUX_HAS_FILE_INFO_STRUCT
/// The plain name goes to the family whose header comes first. A file that uses both takes the prefixed names.
typedef mp2dmux_file_info_struct file_info_struct;
#endif

/// One program, or one DVD title.
typedef struct mp2dmux_program_info_struct {
    /// Transport streams: the program_number in the PAT. Otherwise 0.
    uint32_t program_number;
    /// Transport streams: the PID of the PMT.
    uint32_t pmt_pid;
    /// Transport streams: the PMT's PCR_PID.
    uint32_t pcr_pid;
    /// The number of streams.
    uint32_t stream_count;
    /// DVD titles: the number of angles. Otherwise 0.
    uint32_t angle_count;
    uint8_t reserved0[4];
    /// Transport streams: that bit of the PMT section.
    uint8_t section_syntax_indicator;
    /// Transport streams: the bit after it.
    uint8_t private_indicator;
    /// The number of bytes at `program_descriptors`.
    uint32_t program_info_length;
    /// The program's descriptors in the PMT or the program stream map, or null. They belong to the instance and last
    /// until it is closed.
    const uint8_t* program_descriptors;
    /// The duration of the longest stream.
    int64_t duration;
    uint8_t reserved1[64];
} mp2dmux_program_info_struct;
KV_DEMUX_ASSERT_SIZE(mp2dmux_program_info_struct, 110);

/// The format of a video stream. What the stream does not state is 0.
typedef struct mp2dmux_video_format {
    /// The profile, as the stream's standard numbers it.
    uint16_t profile;
    /// The level, as the stream's standard numbers it.
    uint16_t level;
    /// Bits per second.
    uint32_t bit_rate;
    /// The period of the coded pictures in units of 100 ns.
    int64_t frame_period;
    /// In pixels.
    uint32_t width;
    /// In pixels.
    uint32_t height;
    /// The display aspect ratio is `aspect_x` : `aspect_y`.
    uint32_t aspect_x;
    uint32_t aspect_y;
    uint8_t reserved[4];
    /// KV_VIDEO_*. Streaming mode tells only interlaced from progressive.
    uint32_t flags;
    /// The frame period that the headers state, in units of 100 ns; it differs from `frame_period` under pulldown.
    /// 0 when the frame rate had to be estimated.
    int64_t display_frame_period;
} mp2dmux_video_format;
KV_DEMUX_ASSERT_SIZE(mp2dmux_video_format, 48);

/// The format of an audio or PCM stream. What the stream does not state is 0.
typedef struct mp2dmux_audio_format {
    /// MPEG audio: the layer. AC-3: acmod. Other formats: their coding type.
    uint16_t layer;
    /// The number of channels.
    uint16_t channels;
    /// In Hz.
    uint32_t sample_rate;
    /// Bytes per second.
    uint32_t byte_rate;
    /// The bits of a decoded sample; 16 for coded audio.
    uint32_t bits_per_sample;
    /// DVD LPCM: the emphasis flag.
    uint8_t lpcm_emphasis;
    /// DVD LPCM: the mute flag.
    uint8_t lpcm_mute;
    /// DVD LPCM: the dynamic range control byte.
    uint16_t lpcm_dynamic_range;
    uint8_t reserved[8];
    /// KV_AUDIO_AC3_EXTENSION or 0.
    uint32_t flags;
} mp2dmux_audio_format;
KV_DEMUX_ASSERT_SIZE(mp2dmux_audio_format, 32);

/// The details of a stream's format; its `format_code` says which member holds them.
typedef union mp2dmux_format_block {
    /// KV_FORMAT_AES3_DATA: the first byte is the SMPTE 337M data type. All 0 for formats without details.
    uint8_t bytes[104];
    /// The codes 2 to 127. Subpictures have the `width`, `height` and `frame_period` of their video here.
    mp2dmux_video_format video;
    /// The codes 131 to 258.
    mp2dmux_audio_format audio;
} mp2dmux_format_block;
KV_DEMUX_ASSERT_SIZE(mp2dmux_format_block, 104);

/// One stream. What its pointers lead to belongs to the instance and lasts until that is closed.
typedef struct mp2dmux_stream_format_struct {
    /// The stream_type in the PMT or the program stream map, or the one that detection assigned.
    uint8_t stream_type;
    /// Transport streams: the PID. PVA: 1 for video, 2 for audio. Otherwise 0.
    uint32_t pid;
    /// The PES stream_id.
    uint8_t stream_id;
    /// The id inside private stream 1 (subpictures from 0x20, AC-3 from 0x80, DTS from 0x88, LPCM from 0xA0), or 0.
    uint8_t substream_id;
    /// The number of bytes at `descriptors`.
    uint32_t descriptor_length;
    /// The stream's descriptors in the PMT or the program stream map, or null.
    const uint8_t* descriptors;
    /// The PES_scrambling_control of the first PES header.
    uint8_t pes_scrambling;
    /// The transport_scrambling_control of the first packet that starts a payload.
    uint8_t ts_scrambling;
    /// The profile; for KV_FORMAT_AES3_DATA the SMPTE 337M data type. 0 until the format is known.
    uint32_t format_info;
    /// KV_FORMAT_*.
    uint32_t format_code;
    /// The details of the format; null until it is known.
    const mp2dmux_format_block* format_block;
    uint8_t reserved0[32];
    /// The number of bytes at `config`, at most 1,024.
    uint16_t config_length;
    uint8_t reserved1[6];
    /// The stream headers that set up a decoder, or null.
    const uint8_t* config;
    /// The first presentation time; -1 when it is unknown. Other negative values are times before the first picture
    /// of an MZL list.
    int64_t first_pts;
    /// How long the stream plays.
    int64_t duration;
    /// DVD titles: 1 when the time stamps break between two cells.
    uint8_t has_discontinuity;
    /// KV_FORMAT_H264_MVC: the number of views.
    uint32_t view_count;
    /// MVC sub-bitstreams of a transport stream: the view's hierarchy layer index.
    uint32_t view_index;
    /// KV_FORMAT_SCTE35: the cue_stream_type.
    uint8_t cue_stream_type;
    /// Programs with a "CUEI" registration: the component_tag of the stream identifier descriptor.
    uint8_t component_tag;
    uint8_t reserved2[53];
} mp2dmux_stream_format_struct;
KV_DEMUX_ASSERT_SIZE(mp2dmux_stream_format_struct, 165);

/// Questions to the host. Each receives the `context` of demux_callbacks_struct, and each may be null.
typedef struct mp2dmux_aux_callbacks_struct {
    /// Under KV_INDEX_POLICY_ASK: non-zero lets Open build the index; 0, or no callback, fails Open without a message.
    int32_t (*index_build_query)(void* context);
    /// Asked again and again while an index is built or extended: non-zero aborts.
    int32_t (*abort_query)(void* context);
    /// Asked during Open for each scrambled stream. Returns a decryptor that the host keeps alive until the instance is
    /// closed, or null to leave the stream KV_FORMAT_UNSUPPORTED.
    ts_decryptor_struct* (*decryptor_provider)(void* context, const mp2dmux_program_info_struct* program,
                                               const mp2dmux_stream_format_struct* stream);
    uint8_t reserved[128];
} mp2dmux_aux_callbacks_struct;
KV_DEMUX_ASSERT_SIZE(mp2dmux_aux_callbacks_struct, 152);

/// The settings of a parser.
typedef struct mp2dmux_parser_settings {
    /// The bytes of the parser's file buffer; 0 selects 16 MiB, or 256 KiB for an input opened through an IFO file.
    uint32_t file_buffer_size;
    uint8_t reserved0[24];
    /// Non-zero delivers units as MP4 files store them: H.264 with a big-endian length in place of each start code
    /// and without parameter sets, AAC without its ADTS header.
    uint8_t sample_format_output;
    /// Non-zero turns DVD LPCM, HDMV LPCM and AES3 PCM into interleaved little-endian samples.
    uint8_t pcm_conversion;
    /// Coded audio in AES3 is unpacked from its sample words unless this or `pcm_conversion` is non-zero.
    uint8_t keep_aes3_payload;
    uint8_t reserved1[63];
} mp2dmux_parser_settings;
KV_DEMUX_ASSERT_SIZE(mp2dmux_parser_settings, 94);

/// Chooses a stream and how it is delivered.
typedef struct mp2dmux_stream_settings {
    int32_t program_index;
    /// Counted within the program.
    int32_t stream_index;
    /// Must live until the stream is removed or its parser freed.
    bufstream* output;
    /// Non-zero: the host fetches each unit through the output's `exchange_info`.
    uint8_t pull;
    /// Non-zero delivers an H.264 base view together with its dependent views, as one unit. It has no effect with
    /// `pes_output` or `unparsed`.
    uint8_t mvc_combine;
    /// Program and transport streams: non-zero delivers PES packets, headers included, and converts nothing.
    uint8_t pes_output;
    /// Non-zero delivers the payload in pieces as it comes, not cut into access units.
    uint8_t unparsed;
    uint8_t reserved[61];
} mp2dmux_stream_settings;
KV_DEMUX_ASSERT_SIZE(mp2dmux_stream_settings, 81);

/// The question and the answer of mp2DemuxSeekTime.
typedef struct mp2dmux_seek_settings {
    /// The parser to move.
    int32_t parser;
    /// With `stream_index`, the stream whose times count. It must have been added to the parser.
    int32_t program_index;
    int32_t stream_index;
    /// The presentation time wanted; on return, that of the unit which the seek settled on.
    int64_t target_time;
    /// Written: the presentation time at which decoding starts again.
    int64_t result_time;
    /// Non-zero looks up the key frame after `target_time` and writes its time to both fields, without moving the
    /// parser. It needs a video stream and an index.
    uint8_t next_key_frame;
    /// The same for the key frame before the one that opens the group of `target_time`.
    uint8_t previous_key_frame;
    /// Where H.264 and HEVC decoding may start: 0 at an IDR picture or recovery point, 1 also at an I picture, and
    /// higher values further back. HEVC without an index always needs an IDR picture or recovery point.
    uint8_t seek_option;
    /// The DVD angle to switch to, from 1; 0 keeps the angle.
    uint8_t dvd_angle;
} mp2dmux_seek_settings;
KV_DEMUX_ASSERT_SIZE(mp2dmux_seek_settings, 32);

/// A decoded transport packet. The fields up to `reserved0` are the syntax elements of ISO/IEC 13818-1, 2.4.3.2 and
/// 2.4.3.4; those that the packet lacks are 0. Whole packets are reported before their adaptation field is decoded.
typedef struct mp2dmux_ts_packet_info_struct {
    uint8_t transport_error_indicator;
    uint8_t payload_unit_start_indicator;
    uint8_t transport_priority;
    uint16_t pid;
    uint8_t transport_scrambling_control;
    uint8_t adaptation_field_control;
    uint8_t continuity_counter;
    uint8_t adaptation_field_length;
    uint8_t discontinuity_indicator;
    uint8_t random_access_indicator;
    uint8_t elementary_stream_priority_indicator;
    uint8_t pcr_flag;
    uint8_t opcr_flag;
    uint8_t splicing_point_flag;
    uint8_t transport_private_data_flag;
    uint8_t adaptation_field_extension_flag;
    uint64_t program_clock_reference_base;
    uint16_t program_clock_reference_extension;
    uint64_t original_program_clock_reference_base;
    uint16_t original_program_clock_reference_extension;
    uint8_t splice_countdown;
    uint8_t transport_private_data_length;
    uint8_t private_data_byte[255];
    uint8_t adaptation_field_extension_length;
    uint8_t ltw_flag;
    uint8_t piecewise_rate_flag;
    uint8_t seamless_splice_flag;
    uint8_t ltw_valid_flag;
    uint16_t ltw_offset;
    uint32_t piecewise_rate;
    uint8_t splice_type;
    uint8_t dts_next_au_32_30;
    uint16_t dts_next_au_29_15;
    uint16_t dts_next_au_14_0;
    uint8_t reserved0[128];
    /// The payload, or all 188 bytes under KV_PSI_WHOLE_PACKETS. It lasts until the callback returns.
    const uint8_t* data;
    /// The bytes of the payload; always 184 under KV_PSI_WHOLE_PACKETS.
    uint32_t data_length;
    /// The program's clock at this packet, or at the one before under KV_PSI_WHOLE_PACKETS; -1 when it is unknown.
    int64_t clock;
    /// 1 when `clock` was interpolated from earlier PCRs.
    uint8_t clock_estimated;
    uint8_t reserved1[64];
} mp2dmux_ts_packet_info_struct;
KV_DEMUX_ASSERT_SIZE(mp2dmux_ts_packet_info_struct, 524);

/// Asks for the packets of one PID. At least one of the two callbacks must be set.
typedef struct mp2dmux_psi_callback_settings {
    /// The parser whose packets are reported; not read in streaming mode.
    int32_t parser;
    /// The PID. In a program stream, the stream_id of packets without a PES header, such as the map (0xBC): their
    /// payload goes to `data_callback` when `flags` is 0 and no output takes them.
    uint32_t pid;
    /// Receives the bytes of each packet, which last until it returns.
    void (*data_callback)(void* context, const uint8_t* bytes, int32_t length);
    /// The first argument of both callbacks.
    void* context;
    /// KV_PSI_WHOLE_PACKETS, or 0 for payloads: a packet whose adaptation_field_control says it has none is not
    /// reported then.
    uint32_t flags;
    /// Receives each packet decoded, when `data_callback` is null. A result other than 0 fails the parser.
    int32_t (*record_callback)(void* context, const mp2dmux_ts_packet_info_struct* packet);
    uint8_t reserved[56];
} mp2dmux_psi_callback_settings;
KV_DEMUX_ASSERT_SIZE(mp2dmux_psi_callback_settings, 92);

/// The settings of streaming mode.
typedef struct mp2dmux_sm_init_settings {
    /// Where the host puts the bytes; it must live until streaming mode ends.
    bufstream* input;
    /// KV_STREAM_MODE_WEAK_DETECTION or 0.
    uint32_t flags;
    uint8_t reserved[60];
} mp2dmux_sm_init_settings;
KV_DEMUX_ASSERT_SIZE(mp2dmux_sm_init_settings, 72);

/// Chooses a stream in streaming mode. The fields are those of mp2dmux_stream_settings.
typedef struct mp2dmux_sm_stream_settings {
    bufstream* output;
    int32_t program_index;
    int32_t stream_index;
    uint8_t mvc_combine;
    uint8_t pes_output;
    uint8_t unparsed;
} mp2dmux_sm_stream_settings;
KV_DEMUX_ASSERT_SIZE(mp2dmux_sm_stream_settings, 19);

#pragma pack(pop)

/// @name Instances and inputs
/// @{

/// Makes an instance. `callbacks` and `aux_callbacks` may be null. Returns null on failure.
KV_DEMUX_API mp2dmux_instance_t* mp2DemuxNew(const demux_callbacks_struct* callbacks,
                                             const mp2dmux_aux_callbacks_struct* aux_callbacks,
                                             const mp2dmux_settings* settings);

/// Closes and destroys an instance. In streaming mode, input that is still pending is dropped.
KV_DEMUX_API void mp2DemuxFree(mp2dmux_instance_t* instance);

/// Opens a media file, a DVD's IFO file or an MZL play list, and finds its programs, streams, formats and durations.
/// `name` has at most 32,767 bytes, in the ANSI code page on Windows. `index` is null, or holds what mp2DemuxSaveIndex
/// wrote for the same input.
///
/// Returns 0, 1 on failure (without a message when the input is not recognised), or 2 when a growing file does not hold
/// enough yet. After a failure the instance can be opened again.
KV_DEMUX_API int32_t mp2DemuxOpen(mp2dmux_instance_t* instance, bufstream* index, const char* name);

/// mp2DemuxOpen with a name of at most 32,767 UTF-16 units. Outside Windows it reaches the file system as UTF-8.
KV_DEMUX_API int32_t mp2DemuxOpenW(mp2dmux_instance_t* instance, bufstream* index, const uint16_t* name);

/// Frees the parsers, the index and all that is known of the input, so that another can be opened. In streaming mode it
/// is mp2DemuxStreamModeDone without abort.
KV_DEMUX_API void mp2DemuxClose(mp2dmux_instance_t* instance);

/// Describes the input. Like the next two, it needs an open input or streaming mode.
KV_DEMUX_API int32_t mp2DemuxGetFileInfo(mp2dmux_instance_t* instance, mp2dmux_file_info_struct* info);

/// Describes one program.
KV_DEMUX_API int32_t mp2DemuxGetProgramInfo(mp2dmux_instance_t* instance, mp2dmux_program_info_struct* info,
                                            int32_t program);

/// Describes one stream of a program.
KV_DEMUX_API int32_t mp2DemuxGetStreamFormat(mp2dmux_instance_t* instance, mp2dmux_stream_format_struct* format,
                                             int32_t program, int32_t stream);

/// Takes in what a growing file has gained: extends the durations or the index and lets every parser read on.
///
/// With host I/O, `size` is the new size in bytes, and neither 0 nor -1. Otherwise the file system is asked, and a
/// `size` of -1 declares the file complete, and clears the instance's copy of `growing_file`, so that a later Open of
/// the instance reads an ordinary file. `unused` is not read. Fails for DVD titles and play lists.
///
/// The last packet is held back until the file is complete. An index that was loaded, or built without `growing_file`,
/// is built anew. When the new time stamps wrap or jump, an index is built as `index_policy` allows, and the call fails
/// otherwise; with `skip_index` or `skip_tail_scan` the durations then stay as they were.
KV_DEMUX_API int32_t mp2DemuxUpdateFilesize(mp2dmux_instance_t* instance, int32_t unused, int64_t size);
/// @}

/// @name Parsers
/// Each parser reads the open input at a position of its own. Only the PSI callbacks also work in streaming mode.
/// @{

/// Makes a parser at the start of the input. Returns its number, the lowest free one from 1 to 64, or 0 on failure.
KV_DEMUX_API int32_t mp2DemuxNewParser(mp2dmux_instance_t* instance, const mp2dmux_parser_settings* settings);

/// Destroys a parser, with the units it has not delivered yet.
KV_DEMUX_API void mp2DemuxFreeParser(mp2dmux_instance_t* instance, int32_t parser);

/// Has a parser deliver a stream to an output, in one of three ways:
/// - Push normal, when the output's `chunk_size` is above 0: mp2DemuxPush writes each unit with `copy_bytes`, then
///   sends KV_INFO_TIMING, KV_INFO_PAYLOAD and KV_INFO_PAYLOAD_EX.
/// - Push direct, when it is not: only the three records are sent, with `data` pointing at the unit. Of the units that
///   wait, the one with the smallest presentation time goes first.
/// - Pull, when the settings ask for it: the library writes its handler into the output's `exchange_info`. Each call
///   of that with KV_INFO_PAYLOAD or KV_INFO_PAYLOAD_EX reads on until it can describe the next unit.
///
/// A pushed stream can be added again with further outputs of the same kind. The streams of one parser must belong to
/// one DVD title.
KV_DEMUX_API int32_t mp2DemuxAddStream(mp2dmux_instance_t* instance, int32_t parser,
                                       const mp2dmux_stream_settings* settings);

/// Takes a stream, with all its outputs, off a parser. Reads only the first 8 bytes of the record: the two indices.
KV_DEMUX_API int32_t mp2DemuxRemoveStream(mp2dmux_instance_t* instance, int32_t parser,
                                          const mp2dmux_stream_settings* settings);

/// Reads a little further and delivers the units that this completes.
///
/// Returns a positive number while there is more to do: the bytes advanced, or 1 after a waiting push-direct unit.
/// Returns 0 at the end of the input, -2 at the present end of a growing file, and -1 on failure. A parser that failed
/// to read or to deliver returns -1 until it is moved by a seek.
KV_DEMUX_API int32_t mp2DemuxPush(mp2dmux_instance_t* instance, int32_t parser);

/// Moves a parser to a byte position below the input's size, dropping what it has not delivered.
/// Returns 0, 1 on failure, or 2 when the parser then stands at the end of the data.
KV_DEMUX_API int32_t mp2DemuxSeekPos(mp2dmux_instance_t* instance, int32_t parser, int64_t position);

/// Moves a parser to where decoding has to start for a stream to reach a time, and writes the times it found.
/// Returns 0, 1 on failure, or 2 when `skip_tail_scan` is set and the time is not the stream's first.
KV_DEMUX_API int32_t mp2DemuxSeekTime(mp2dmux_instance_t* instance, mp2dmux_seek_settings* settings);

/// Closes a parser's file and releases its file buffer. Until it is woken, the parser refuses to push and to seek.
KV_DEMUX_API int32_t mp2DemuxSleepParser(mp2dmux_instance_t* instance, int32_t parser);

/// Lets a sleeping parser go on where it stopped.
KV_DEMUX_API int32_t mp2DemuxWakeParser(mp2dmux_instance_t* instance, int32_t parser);

/// Has a parser report the packets of a PID as it reads them. Of several callbacks for one PID with the same `flags`,
/// only the first is called.
KV_DEMUX_API int32_t mp2DemuxAddPSICallback(mp2dmux_instance_t* instance,
                                            const mp2dmux_psi_callback_settings* settings);

/// Removes every callback of a PID. Reads only the first 8 bytes of the record: the parser and the PID.
KV_DEMUX_API int32_t mp2DemuxRemovePSICallback(mp2dmux_instance_t* instance,
                                               const mp2dmux_psi_callback_settings* settings);
/// @}

/// @name Streaming mode
/// @{

/// Starts streaming mode by writing the library's handler into the input's `exchange_info`. An input
/// that the instance had before is let go, and nothing more of it is delivered.
///
/// Whenever the host has added bytes to the input, it calls that handler with KV_INFO_PAYLOAD and their number in
/// `length`. The handler returns -1 until the first `chunk_size` bytes are enough to detect the input. The call that
/// detects returns 0 and delivers nothing, so that the host can look at the streams and add outputs. Each later call
/// delivers what the pending bytes complete, and returns 0, or -1 on failure. When the input holds fewer bytes than
/// were announced, what it holds is delivered, and a packet that they end inside stays in the input, unconfirmed,
/// until its rest is there; the call returns -1 when the input holds no byte that is left to read.
///
/// The streams are those that the detecting call saw, so it is best given a second or more of the feed. A format that
/// it did not see is filled in while the stream is delivered. After many vain tries, detection waits for an eighth
/// more.
KV_DEMUX_API int32_t mp2DemuxStreamModeInit(mp2dmux_instance_t* instance, const mp2dmux_sm_init_settings* settings);

/// Adds a push output, as mp2DemuxAddStream does, once the input has been detected.
KV_DEMUX_API int32_t mp2DemuxStreamModeAddStream(mp2dmux_instance_t* instance,
                                                 const mp2dmux_sm_stream_settings* settings);

/// Drops the pending input and every unfinished unit, and clears a failure. The streams and outputs stay.
KV_DEMUX_API int32_t mp2DemuxStreamModeFlush(mp2dmux_instance_t* instance);

/// Ends streaming mode. When `abort` is 0, the pending input and the last units are delivered first, and
/// the result is 1 when that fails. Outside streaming mode it is mp2DemuxClose.
KV_DEMUX_API int32_t mp2DemuxStreamModeDone(mp2dmux_instance_t* instance, int32_t abort);
/// @}

/// @name The index
/// It lists the access units of every video and audio stream. While it is in use, it gives the units their times and
/// guides the seeks.
/// @{

/// Builds the index by reading the whole input. Reports to `progress` and asks `abort_query`.
KV_DEMUX_API int32_t mp2DemuxCreateIndex(mp2dmux_instance_t* instance);

/// Returns the number of a stream's entries: 0 when it has no index, and on failure.
KV_DEMUX_API int32_t mp2DemuxGetIndexCount(mp2dmux_instance_t* instance, int32_t program, int32_t stream);

/// Copies out a stream's entry `number`, counted from 0.
KV_DEMUX_API int32_t mp2DemuxGetIndexEntry(mp2dmux_instance_t* instance, int32_t program, int32_t stream,
                                           index_entry_struct* entry, uint32_t number);

/// Releases the index.
KV_DEMUX_API void mp2DemuxFreeIndex(mp2dmux_instance_t* instance);

/// Writes the index with the bufstream's `copy_bytes`, for a later mp2DemuxOpen of the same input.
KV_DEMUX_API int32_t mp2DemuxSaveIndex(mp2dmux_instance_t* instance, bufstream* idx_bs);
/// @}

/// Returns the information function for KV_API_EXT_INFO, and null for any other id.
KV_DEMUX_API kv_api_info_function mp2DemuxGetAPIExt(int32_t id);

#ifdef __cplusplus
}
#endif
