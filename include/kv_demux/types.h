/// @file
/// Codes, the index entry and the version query.
#pragma once

#include <stdint.h>

#include "kv_demux/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// @name The values of system_stream_type
/// @{
#define KV_SYSTEM_ELEMENTARY 0  ///< A bare elementary stream.
#define KV_SYSTEM_MPEG1 1       ///< An MPEG-1 system stream.
#define KV_SYSTEM_PROGRAM 2     ///< An MPEG-2 program stream, a DVD title, a VOB or VRO file, or bare PES packets.
#define KV_SYSTEM_TRANSPORT 3   ///< An MPEG-2 transport stream.
#define KV_SYSTEM_PVA 4         ///< A PVA stream.
/// @}

/// @name The flags of both families' file_info_struct
/// @{
#define KV_FILE_AC3_PREFIXED 0x1u  ///< An AC-3 elementary file in which 16 other bytes come before each frame.
#define KV_FILE_INDEXED 0x2u       ///< An access-unit index is present; mp2Demux family only.
/// @}

/// @name The values of format_code
/// Codes 2 to 127 are video, 131 to 199 coded audio and 200 to 259 PCM. Streams with the codes 260 to 512, but for
/// KV_FORMAT_AES3_DATA, are delivered in pieces without being parsed.
/// @{
#define KV_FORMAT_UNKNOWN 0             ///< Not identified yet.
#define KV_FORMAT_MPEG1_VIDEO 2         ///< ISO/IEC 11172-2.
#define KV_FORMAT_MPEG2_VIDEO 3         ///< ISO/IEC 13818-2.
#define KV_FORMAT_MPEG4_VIDEO 4         ///< ISO/IEC 14496-2.
#define KV_FORMAT_H263 5                ///< ITU-T H.263.
#define KV_FORMAT_H264 10               ///< ITU-T H.264.
#define KV_FORMAT_H264_SUBSET 11        ///< A dependent H.264 view alone, which begins with a subset SPS.
#define KV_FORMAT_H264_MVC 12           ///< H.264 with a second view.
#define KV_FORMAT_HEVC 13               ///< ITU-T H.265.
#define KV_FORMAT_VC1 15                ///< SMPTE 421M.
#define KV_FORMAT_JPEG2000 25           ///< JPEG 2000 video.
#define KV_FORMAT_MPEG1_AUDIO 131       ///< ISO/IEC 11172-3.
#define KV_FORMAT_MPEG2_AUDIO 132       ///< ISO/IEC 13818-3.
#define KV_FORMAT_AES3_MPEG1_AUDIO 133  ///< MPEG-1 audio in AES3 (SMPTE 337M).
#define KV_FORMAT_AES3_MPEG2_AUDIO 134  ///< MPEG-2 audio in AES3.
#define KV_FORMAT_AAC_LATM 142          ///< AAC in LOAS/LATM.
#define KV_FORMAT_AAC_ADTS 143          ///< AAC in ADTS.
#define KV_FORMAT_AC3 150               ///< AC-3.
#define KV_FORMAT_EAC3 151              ///< E-AC-3.
#define KV_FORMAT_AES3_AC3 152          ///< AC-3 in AES3.
#define KV_FORMAT_AES3_EAC3 153         ///< E-AC-3 in AES3.
#define KV_FORMAT_AES3_TYPE_28 154      ///< SMPTE 337M data type 28 in AES3.
#define KV_FORMAT_DVD_MODE7_AUDIO 170   ///< Substreams 0x90 to 0x97, which Open reports as KV_FORMAT_UNSUPPORTED.
#define KV_FORMAT_DTS 172               ///< DTS or DTS-HD.
#define KV_FORMAT_DVD_LPCM 202          ///< DVD LPCM.
#define KV_FORMAT_HDMV_LPCM 203         ///< HDMV LPCM.
#define KV_FORMAT_AES3_PCM 210          ///< Linear PCM in AES3 (SMPTE 302M).
#define KV_FORMAT_UNSUPPORTED 270       ///< Private data, an unknown type, or scrambled without a decryptor.
#define KV_FORMAT_DVD_SUBPICTURE 280    ///< DVD subpictures.
#define KV_FORMAT_SCTE35 340            ///< SCTE-35 cue messages.
#define KV_FORMAT_AES3_DATA 350         ///< SMPTE 337M data of another type in AES3.
/// @}

/// @name The values of index_entry_struct::picture_type
/// @{
#define KV_PICTURE_I 1
#define KV_PICTURE_P 2
#define KV_PICTURE_B 3
/// @}

/// @name The flags of index_entry_struct
/// @{
#define KV_AU_SEQUENCE_START 0x1u    ///< Carries a sequence header or a sequence parameter set.
#define KV_AU_GOP_START 0x2u         ///< Begins a group of pictures.
#define KV_AU_IDR 0x4u               ///< An IDR picture.
#define KV_AU_REPEAT_FIELD 0x8u      ///< The first field is shown again.
#define KV_AU_TOP_FIELD_FIRST 0x10u  ///< The top field is shown first.
#define KV_AU_PROGRESSIVE 0x20u      ///< A progressive picture.
#define KV_AU_INTERLACED 0x40u       ///< An interlaced picture.
#define KV_AU_DISCONTINUITY 0x80u    ///< The stream's time stamps break here.
/// @}

#pragma pack(push, 1)

/// One access unit of mp2DemuxGetIndexEntry, or one PES start of mpegDemuxGetIndexEntry.
typedef struct index_entry_struct {
    /// The byte position of the packet that carries the first byte.
    int64_t position;
    /// The presentation time in ticks of 27 MHz. mpegDemux: -1 when the PES has none.
    int64_t time;
    /// mpegDemux: the decoding time in ticks of 27 MHz, -1 when the PES has none. mp2Demux: always -1.
    int64_t dts;
    /// KV_PICTURE_*. Without a picture mpegDemux writes 0 and mp2Demux leaves the byte as it was.
    uint8_t picture_type;
    /// mpegDemux: MPEG-2's temporal_reference or the low 16 bits of H.264's picture order count, 0xFFFF without a
    /// picture. mp2Demux: always 0.
    uint16_t temporal_reference;
    /// KV_AU_*. mpegDemux sets the lowest three only: KV_AU_IDR also for an MPEG-2 I picture, and KV_AU_GOP_START for
    /// an H.264 picture that follows a sequence parameter set or has the order count 0.
    uint8_t flags;
} index_entry_struct;
KV_DEMUX_ASSERT_SIZE(index_entry_struct, 28);

#pragma pack(pop)

/// The id for which mp2DemuxGetAPIExt and mpegDemuxGetAPIExt return the information function.
#define KV_API_EXT_INFO 1

/// @name The ids of the information function
/// @{
#define KV_API_INFO_REVISION 3u  ///< A uint32_t: 1.
#define KV_API_INFO_VERSION 4u   ///< The 12 characters of the library's version, without a terminating zero.
#define KV_API_INFO_PLATFORM 5u  ///< The 14 characters "KVPLATFORM_X64", without a terminating zero.
/// @}

/// Writes what `id` (KV_API_INFO_*) asks for to `output`. Returns 0, or 1 for another id or a null output.
typedef int32_t (*kv_api_info_function)(uint32_t id, void* output);

#ifdef __cplusplus
}
#endif
