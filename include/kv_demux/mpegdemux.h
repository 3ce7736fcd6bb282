/// @file
/// The mpegDemux family, the splitter: cuts the PES payloads out of a container and passes them on unparsed.
///
/// A host calls mpegDemuxNew and mpegDemuxOpen, looks at the programs and streams, makes a parser with
/// mpegDemuxNewParser, gives it outputs with mpegDemuxAddStream, calls mpegDemuxPush until it returns 0, and ends with
/// mpegDemuxFree. Input that arrives in pieces goes through mpegDemuxStreamModeInit in place of Open.
///
/// Throughout:
/// - Times are in ticks of 27 MHz, and -1 stands for a missing time stamp. Positions are byte offsets over all the
///   files of the input, one after the other.
/// - Programs and streams count from 0, parsers from 1 to 64.
/// - A function returns 0 on success and 1 on failure unless it says otherwise. The `error` callback gets the reason.
///   A null instance gives the failure value without a message.
/// - Zero a record before filling it in. The library copies what it needs during the call, and keeps pointers only to
///   bufstreams and contexts.
/// - The library makes no threads. An instance serves one thread at a time; separate instances share nothing. No
///   callback, and no slot of a bufstream, may call back into the instance that is calling it.
#pragma once

#include <stdint.h>

#include "kv_demux/bufstream.h"
#include "kv_demux/callbacks.h"
#include "kv_demux/export.h"
#include "kv_demux/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/// @name The values of stream_info_struct::stream_kind
/// @{
#define KV_KIND_UNKNOWN 0
#define KV_KIND_VIDEO 1  ///< Video other than VC-1 and HEVC.
#define KV_KIND_AUDIO 2  ///< MPEG audio or AAC.
#define KV_KIND_AC3 3
#define KV_KIND_LPCM 4      ///< DVD LPCM.
#define KV_KIND_AES3_PCM 5  ///< SMPTE 302M.
#define KV_KIND_DTS 6
#define KV_KIND_DVD_MODE7_AUDIO 7  ///< DVD audio coding mode 7, in the substreams 0x90 to 0x97.
#define KV_KIND_DVD_SUBPICTURE 8
#define KV_KIND_HDMV_LPCM 9
#define KV_KIND_DVD_PCI 10  ///< Presentation control information.
#define KV_KIND_DVD_DSI 11  ///< Data search information.
#define KV_KIND_EAC3 12
#define KV_KIND_VC1 13
#define KV_KIND_AES3_NON_PCM 14  ///< SMPTE 337M.
#define KV_KIND_HEVC 15
/// @}

/// The value of mpgdmux_sm_init_settings::system_stream_type that asks for detection, as any negative value does.
#define KV_SYSTEM_DETECT (-1)

/// One splitter, from mpegDemuxNew to mpegDemuxFree.
typedef struct mpgdmux_instance_t mpgdmux_instance_t;

#pragma pack(push, 1)

/// The settings of an instance. Without `split_read` and `external_io` the input comes from the file system.
typedef struct mpgdmux_settings {
    /// Non-zero opens the menu of a title set's IFO file, not one of its titles.
    uint32_t ifo_as_menu;
    /// The DVD title, from 1; a number beyond the last selects title 1.
    int32_t dvd_title;
    /// The language unit of a DVD menu, from 0; a number beyond the last selects the first.
    int32_t dvd_language_unit;
    /// The DVD angle, from 1; 0 selects the first.
    int32_t dvd_angle;
    /// How many MiB detection may read. 0 or less selects 10 MiB, or 500 MiB when `stream_mask` is above 4.
    int32_t scan_size_mb;
    /// Ends the search for streams as soon as these are found: 1 video, 2 audio, 3 both, 4 a subpicture, 7 all three.
    /// 0 searches the whole window.
    int32_t stream_mask;
    /// Non-zero reads one nameless input through the next two callbacks. The parsers take turns at it, each seeking to
    /// its own position; see mpegDemuxSetFirstSplitRead.
    uint32_t split_read;
    /// Moves to a byte position. Returns 0 on success.
    int32_t (*split_seek_callback)(void* context, int64_t position);
    /// Reads up to `length` bytes. Returns their number; 0 or less is a failure.
    int32_t (*split_read_callback)(void* context, uint8_t* buffer, uint32_t length);
    /// The first argument of the two callbacks.
    void* split_context;
    /// Non-zero reads media files through the next five callbacks. IFO files and play lists are still read from the
    /// file system.
    uint32_t external_io;
    /// Opens a file by its 8-bit name. Returns a handle, or -1 on failure.
    int32_t (*external_open_callback)(void* context, const char* name);
    /// The same by a UTF-16 name.
    int32_t (*external_open_callbackW)(void* context, const uint16_t* name);
    /// Moves to a byte position counted from the start of the file. Returns 0 on success.
    int32_t (*external_seek_callback)(void* context, int32_t handle, int64_t position);
    /// Reads up to `length` bytes. Returns their number, 0 at the end of the file and a negative value on failure.
    int32_t (*external_read_callback)(void* context, int32_t handle, uint8_t* buffer, uint32_t length);
    /// Closes a file.
    void (*external_close_callback)(void* context, int32_t handle);
    /// The first argument of the five callbacks.
    void* external_context;
    /// The size in bytes of the input under `split_read`, and of each of its files under `external_io`.
    int64_t external_file_size;
    uint8_t reserved[64];
} mpgdmux_settings;
KV_DEMUX_ASSERT_SIZE(mpgdmux_settings, 176);

/// What an input is.
typedef struct mpgdmux_file_info_struct {
    /// The number of programs, at most 32.
    int32_t program_count;
    /// KV_SYSTEM_*.
    int32_t system_stream_type;
    /// IFO files: the number of titles; 1 for a menu.
    int32_t title_count;
    /// IFO files: the number of angles in the chosen title's first angle block; 1 when it has none.
    int32_t angle_count;
    /// The bytes of all the input's files together.
    int64_t file_size;
    uint8_t reserved0[28];
    /// Transport streams: 188, 192 or 204 bytes.
    int32_t ts_packet_size;
    /// KV_FILE_AC3_PREFIXED or 0.
    uint32_t flags;
    /// The position at which the data begins, after leading zeros and an ID3v2 tag.
    int64_t data_start;
    /// The position at which it ends, before the zeros that pad a large file.
    int64_t data_end;
    uint8_t reserved1[40];
} mpgdmux_file_info_struct;
KV_DEMUX_ASSERT_SIZE(mpgdmux_file_info_struct, 116);

#ifndef KV_DEMUX_HAS_FILE_INFO_STRUCT
#define KV_DEMUX_HAS_FILE_INFO_STRUCT
/// The plain name goes to the family whose header comes first. A file that uses both takes the prefixed names.
typedef mpgdmux_file_info_struct file_info_struct;
#endif

/// One program. Outside transport streams all but `stream_count` is 0.
typedef struct program_info_struct {
    /// The program_number in the PAT.
    uint32_t program_number;
    /// The PID of the PMT.
    uint32_t pmt_pid;
    /// The PMT's PCR_PID.
    uint32_t pcr_pid;
    /// The number of streams, at most 64.
    int32_t stream_count;
    /// That bit of the PMT section.
    uint8_t section_syntax_indicator;
    /// The bit after it; recorded for the program_number 0 only.
    uint8_t private_indicator;
    /// The number of bytes at `program_descriptors`.
    uint32_t program_info_length;
    /// The program's descriptors in the PMT, or null. They belong to the instance and last until it is closed.
    const uint8_t* program_descriptors;
    uint8_t reserved[64];
} program_info_struct;
KV_DEMUX_ASSERT_SIZE(program_info_struct, 94);

/// One stream.
typedef struct stream_info_struct {
    /// The stream_type in the PMT or the program stream map, the one that detection assigned, or 0.
    uint32_t stream_type;
    /// KV_KIND_*.
    uint32_t stream_kind;
    /// Transport streams: the PID. PVA: 1 for video, 2 for audio. Otherwise 0.
    uint32_t pid;
    /// The PES stream_id.
    uint8_t stream_id;
    /// The id inside private stream 1 (subpictures from 0x20, AC-3 from 0x80, DTS from 0x88, mode 7 from 0x90, LPCM
    /// from 0xA0) or private stream 2 (PCI 0, DSI 1); otherwise 0.
    uint8_t substream_id;
    /// The number of bytes at `descriptors`.
    uint32_t descriptor_length;
    /// The stream's descriptors in the PMT, or null. They belong to the instance and last until it is closed.
    const uint8_t* descriptors;
    /// Transport streams: the PES_scrambling_control of the first PES header.
    uint8_t pes_scrambling;
    /// Transport streams: the transport_scrambling_control of the first packet that starts a payload.
    uint8_t ts_scrambling;
    /// 1 when the video or the packets were found to be MPEG-1.
    uint32_t mpeg1_stream;
    uint8_t reserved[58];
} stream_info_struct;
KV_DEMUX_ASSERT_SIZE(stream_info_struct, 90);

/// The settings of a parser.
typedef struct mpgdmux_parser_settings {
    /// The bytes of the parser's file buffer; 0 selects 16 MiB, or 256 KiB for an input opened through an IFO file.
    uint32_t buffer_size;
    /// Null, or receives the 979 bytes of every PCI packet of a DVD title or VOB file. They last until it returns.
    void (*pci_callback)(void* context, const uint8_t* bytes, int32_t length);
    /// The same for the 1,017 bytes of every DSI packet.
    void (*dsi_callback)(void* context, const uint8_t* bytes, int32_t length);
    /// The first argument of the two callbacks.
    void* nav_context;
    /// Non-zero makes a seek read the file again even when its target is in the buffer.
    uint32_t reread_after_seek;
    uint8_t reserved[60];
} mpgdmux_parser_settings;
KV_DEMUX_ASSERT_SIZE(mpgdmux_parser_settings, 92);

/// Chooses a stream and its output.
typedef struct mpgdmux_stream_settings {
    int32_t program_index;
    /// Counted within the program.
    int32_t stream_index;
    /// Must live until the stream is removed or the instance closed.
    bufstream* output;
} mpgdmux_stream_settings;
KV_DEMUX_ASSERT_SIZE(mpgdmux_stream_settings, 16);

/// The settings of streaming mode.
typedef struct mpgdmux_sm_init_settings {
    /// KV_SYSTEM_*: what the host will push, or KV_SYSTEM_DETECT to tell it from the first 8 bytes.
    int32_t system_stream_type;
    /// Where the host puts the bytes; it must live until streaming mode ends.
    bufstream* input;
    uint8_t reserved[68];
} mpgdmux_sm_init_settings;
KV_DEMUX_ASSERT_SIZE(mpgdmux_sm_init_settings, 80);

/// Chooses a stream in streaming mode, by the ids that its packets carry.
typedef struct mpgdmux_sm_stream_settings {
    /// The PID, up to 8191, or the PVA stream id; 0 for none.
    uint32_t pid;
    /// The PES stream_id; 0 for none.
    uint32_t stream_id;
    /// Above 0: the id inside the private stream 0xBD or 0xBF.
    int32_t substream_id;
    /// A push output; it must live until streaming mode ends.
    bufstream* output;
} mpgdmux_sm_stream_settings;
KV_DEMUX_ASSERT_SIZE(mpgdmux_sm_stream_settings, 20);

#pragma pack(pop)

/// @name Instances and inputs
/// @{

/// Makes an instance. `callbacks` may be null, and `unused` is not read. Returns null on failure.
KV_DEMUX_API mpgdmux_instance_t* mpegDemuxNew(const demux_callbacks_struct* callbacks, void* unused,
                                              const mpgdmux_settings* settings);

/// Closes and destroys an instance. In streaming mode, input that is still pending is dropped.
KV_DEMUX_API void mpegDemuxFree(mpgdmux_instance_t* instance);

/// Opens a media file, a DVD's IFO file or an MZL play list, and finds its programs and streams. `name` has at most
/// 32,767 bytes, in the ANSI code page on Windows; it is ignored under `split_read`. `unused` is not read.
KV_DEMUX_API int32_t mpegDemuxOpen(mpgdmux_instance_t* instance, void* unused, const char* name);

/// mpegDemuxOpen with a name of at most 32,767 UTF-16 units, which must not be empty even under `split_read`. Outside
/// Windows it reaches the file system as UTF-8.
KV_DEMUX_API int32_t mpegDemuxOpenW(mpgdmux_instance_t* instance, void* unused, const uint16_t* name);

/// Frees the parsers, the index and all that is known of the input, so that another can be opened. In streaming mode it
/// is mpegDemuxStreamModeDone without abort.
KV_DEMUX_API void mpegDemuxClose(mpgdmux_instance_t* instance);

/// Describes the open input. Like the next two, it fails in streaming mode.
KV_DEMUX_API int32_t mpegDemuxGetFileInfo(mpgdmux_instance_t* instance, mpgdmux_file_info_struct* info);

/// Describes one program.
KV_DEMUX_API int32_t mpegDemuxGetProgramInfo(mpgdmux_instance_t* instance, program_info_struct* info, int32_t program);

/// Describes one stream of a program.
KV_DEMUX_API int32_t mpegDemuxGetStreamInfo(mpgdmux_instance_t* instance, stream_info_struct* info, int32_t program,
                                            int32_t stream);
/// @}

/// @name Parsers
/// Each parser reads the open input at a position of its own. None of this works in streaming mode.
/// @{

/// Makes a parser at the start of the input. Returns its number, the lowest free one from 1 to 64, or 0 on failure.
KV_DEMUX_API int32_t mpegDemuxNewParser(mpgdmux_instance_t* instance, const mpgdmux_parser_settings* settings);

/// Destroys a parser.
KV_DEMUX_API void mpegDemuxFreeParser(mpgdmux_instance_t* instance, int32_t parser);

/// Has a parser deliver a stream to an output, which replaces any that the stream had. There are two ways:
/// - Push, when the output's `chunk_size` is not 0: mpegDemuxPush writes each piece of a payload with `copy_bytes`,
///   then sends KV_INFO_PAYLOAD and KV_INFO_TIMING. Of a program stream's PES without a length, at most `chunk_size`
///   bytes go in one piece, and no KV_INFO_TIMING.
/// - Pull, when it is 0: the library writes its handler into the output's `exchange_info`. Each call of that with
///   KV_INFO_PAYLOAD reads on and lends the next piece. Give every pulled stream a parser of its own;
///   push outputs of that parser are served on the way.
KV_DEMUX_API int32_t mpegDemuxAddStream(mpgdmux_instance_t* instance, int32_t parser,
                                        const mpgdmux_stream_settings* settings);

/// Takes a stream off a parser. Reads only the first 8 bytes of the record: the two indices.
KV_DEMUX_API int32_t mpegDemuxRemoveStream(mpgdmux_instance_t* instance, int32_t parser,
                                           const mpgdmux_stream_settings* settings);

/// Reads on to the next piece of a chosen stream and delivers it.
///
/// Returns the number of bytes advanced, 0 at the end of the data, or -1 on failure. A parser that failed to read or to
/// write returns -1 until it is moved by a seek.
KV_DEMUX_API int32_t mpegDemuxPush(mpgdmux_instance_t* instance, int32_t parser);

/// Moves a parser to a byte position below the input's size.
/// Returns 0, 1 on failure, or 2 when the parser then stands at the end of the data.
KV_DEMUX_API int32_t mpegDemuxSeek(mpgdmux_instance_t* instance, int32_t parser, int64_t position);

/// Closes a parser's file and releases its file buffer. Until it is woken, the parser refuses to push and to seek.
/// Under `split_read` there is no file to close, and the parser stays awake.
KV_DEMUX_API int32_t mpegDemuxSleepParser(mpgdmux_instance_t* instance, int32_t parser);

/// Lets a sleeping parser go on where it stopped.
KV_DEMUX_API int32_t mpegDemuxWakeParser(mpgdmux_instance_t* instance, int32_t parser);

/// Takes in the new size of the file that a parser is reading. Under `split_read` and `external_io`, `size` gives it in
/// bytes and must not be 0. Otherwise the file system is asked.
KV_DEMUX_API int32_t mpegDemuxUpdateFilesize(mpgdmux_instance_t* instance, int32_t parser, int64_t size);

/// Makes a parser seek before its next read, as it must when someone else has moved the `split_read` input.
/// A `context` other than null replaces `split_context`.
KV_DEMUX_API int32_t mpegDemuxSetFirstSplitRead(mpgdmux_instance_t* instance, int32_t parser, void* context);
/// @}

/// @name Streaming mode
/// @{

/// Starts streaming mode on a closed instance, by writing the library's handler into the input's `exchange_info`.
///
/// Whenever the host has added bytes to the input, it calls that handler with KV_INFO_PAYLOAD and their number in
/// `length`. The handler delivers what it can and returns 0, or -1 on failure. The last packet waits for more bytes or
/// for mpegDemuxStreamModeDone. When the input holds fewer bytes than were announced, what it holds is split, and a
/// packet that they end inside stays in the input, unconfirmed, until its rest is there; the call returns -1 when the
/// input holds no byte that is left to read. Outputs are added before the first bytes that they should get.
KV_DEMUX_API int32_t mpegDemuxStreamModeInit(mpgdmux_instance_t* instance, const mpgdmux_sm_init_settings* settings);

/// Adds a push output, up to 64 in all.
KV_DEMUX_API int32_t mpegDemuxStreamModeAddStream(mpgdmux_instance_t* instance,
                                                  const mpgdmux_sm_stream_settings* settings);

/// Drops the pending input and clears a failure. The kind of container and the outputs stay.
KV_DEMUX_API int32_t mpegDemuxStreamModeFlush(mpgdmux_instance_t* instance);

/// Ends streaming mode. When `abort` is 0, the pending input is delivered first.
/// Outside streaming mode it is mpegDemuxClose.
KV_DEMUX_API int32_t mpegDemuxStreamModeDone(mpgdmux_instance_t* instance, uint32_t abort);
/// @}

/// @name The index
/// It lists the PES starts of every stream of a transport stream.
/// @{

/// Builds the index by reading the whole input, and reports to `progress`. A non-zero `analyse_pictures` also describes
/// the first picture of each MPEG-2 or H.264 PES. Fails for other containers and for an input with HEVC.
KV_DEMUX_API int32_t mpegDemuxCreateIndex(mpgdmux_instance_t* instance, uint32_t analyse_pictures);

/// Returns the number of a stream's entries: 0 when it has no index, and on failure.
KV_DEMUX_API int32_t mpegDemuxGetIndexCount(mpgdmux_instance_t* instance, int32_t program, int32_t stream);

/// Copies out a stream's entry `number`, counted from 0.
KV_DEMUX_API int32_t mpegDemuxGetIndexEntry(mpgdmux_instance_t* instance, int32_t program, int32_t stream,
                                            index_entry_struct* entry, uint32_t number);

/// Releases the index.
KV_DEMUX_API void mpegDemuxFreeIndex(mpgdmux_instance_t* instance);
/// @}

/// mp2DemuxGetAPIExt under a second name: returns the information function for KV_API_EXT_INFO, and null otherwise.
KV_DEMUX_API kv_api_info_function mpegDemuxGetAPIExt(int32_t id);

#ifdef __cplusplus
}
#endif
