/// @file
/// The byte-stream object through which both families write and read, and the records exchanged through it.
///
/// Times are in ticks of 27 MHz. Positions are byte offsets over all the files of the input, one after the other.
#pragma once

#include <stdint.h>

#include "kv_demux/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// @name The ids of bufstream::exchange_info
/// @{

/// payload_info_struct. Sent to a push output for each unit; asked of a pull output to fetch the next unit; sent to a
/// streaming input to announce that `length` more bytes can be requested from it.
#define KV_INFO_PAYLOAD 0xD1000u
/// payload_info_ex_struct, in the mp2Demux family. Sent to a push output after KV_INFO_PAYLOAD; asked of a pull output
/// in place of it.
#define KV_INFO_PAYLOAD_EX 0xD1001u
/// int64_t, in the mpegDemux family. Sent to a pull output: the data ends once its parser has passed this position.
/// 0 lifts the limit.
#define KV_INFO_STOP_POSITION 0xD1001u
/// timing_info_struct. Sent to a push output for each unit; in the mp2Demux family also asked of a pull output, which
/// answers for the unit fetched last.
#define KV_INFO_TIMING 0xF001000u
/// @}

/// @name The flags of payload_info_struct
/// @{
#define KV_PAYLOAD_START 0x1u              ///< Begins an access unit, or a PES payload when nothing is parsed.
#define KV_PAYLOAD_LPCM_HEADER 0x2u        ///< `header_bytes` hold a DVD LPCM header; set with KV_PAYLOAD_DVD_LPCM.
#define KV_PAYLOAD_WHOLE_UNIT 0x4u         ///< A whole access unit.
#define KV_PAYLOAD_I_PICTURE 0x8u          ///< An intra-coded picture.
#define KV_PAYLOAD_P_PICTURE 0x10u         ///< A predicted picture.
#define KV_PAYLOAD_B_PICTURE 0x20u         ///< A bidirectionally predicted picture.
#define KV_PAYLOAD_SEQUENCE_START 0x40u    ///< Carries a sequence header or a sequence parameter set.
#define KV_PAYLOAD_PROGRESSIVE 0x80u       ///< A progressive picture.
#define KV_PAYLOAD_INTERLACED 0x100u       ///< An interlaced picture.
#define KV_PAYLOAD_IDR 0x200u              ///< An IDR picture.
#define KV_PAYLOAD_RECOVERY_POINT 0x400u   ///< A recovery point.
#define KV_PAYLOAD_DVD_LPCM 0x10000u       ///< DVD LPCM samples.
#define KV_PAYLOAD_HDMV_LPCM 0x20000u      ///< HDMV LPCM samples.
#define KV_PAYLOAD_AES3_PCM 0x40000u       ///< AES3 (SMPTE 302M) PCM samples.
#define KV_PAYLOAD_AES3_NON_PCM 0x800000u  ///< AES3 carrying SMPTE 337M data; mpegDemux family only.
/// @}

#pragma pack(push, 1)

typedef struct bufstream bufstream;

/// A stream of bytes with a side channel for records. The host builds one, and keeps it alive and in place while the
/// library uses it; the library never closes or frees it. Only the slots of its role need to be set:
///
/// | role             | the library calls                                           | the library writes          |
/// |------------------|-------------------------------------------------------------|-----------------------------|
/// | push output      | chunk_size, copy_bytes, exchange_info                       |                             |
/// | pull output      | chunk_size                                                  | exchange_info, hook_context |
/// | streaming input  | chunk_size, available_bytes, request_bytes, confirm_bytes   | exchange_info, hook_context |
/// | index to save    | copy_bytes                                                  |                             |
/// | index to load    | chunk_size, copy_bytes, request_bytes, confirm_bytes        |                             |
///
/// A slot that the library calls must not call back into the same instance. A handler that the library wrote must not
/// be called once its stream is removed, its parser freed or streaming mode ended.
struct bufstream {
    /// Returns the number of bytes that can be requested now without blocking.
    uint32_t (*available_bytes)(bufstream* bs);
    /// Returns the next `count` bytes in one piece, or null when there are fewer. They stay until they are confirmed,
    /// and the library does not write to them.
    uint8_t* (*request_bytes)(bufstream* bs, uint32_t count);
    /// Consumes `count` of the bytes requested. Returns their number.
    uint32_t (*confirm_bytes)(bufstream* bs, uint32_t count);
    /// An output takes `count` bytes, which it must not change or keep a pointer to, and returns `count`; any other
    /// result fails the delivery. An index being loaded reads up to `count` bytes into `bytes` and returns how many.
    uint32_t (*copy_bytes)(bufstream* bs, uint8_t* bytes, uint32_t count);
    /// An output is asked when it is added, and its answer chooses the delivery: see mp2DemuxAddStream and
    /// mpegDemuxAddStream. An input answers with the largest number of bytes that may be requested at once.
    int32_t (*chunk_size)(bufstream* bs);
    /// Passes the record of `size` bytes that `id` (KV_INFO_*) stands for. `offset` is always 0. Returns 0 on success;
    /// any other answer of a push output fails the delivery. The library's handlers return -1 on failure.
    int32_t (*exchange_info)(bufstream* bs, uint64_t offset, uint32_t id, void* record, uint32_t size);
    uint8_t reserved0[8];
    /// Never called on a host's bufstream.
    void (*close_stream)(bufstream* bs, int32_t flag);
    /// Never called on a host's bufstream.
    void (*free_stream)(bufstream* bs);
    /// The library's, from the moment it writes its handler into `exchange_info`.
    void* hook_context;
    /// The host's; the library never touches it.
    void* state;
    uint8_t reserved1[24];
};
KV_DEMUX_ASSERT_SIZE(bufstream, 112);

/// Describes one unit: an access unit, or a piece of a PES payload in unparsed delivery and in the mpegDemux family.
typedef struct payload_info_struct {
    /// The unit's bytes in pull and push-direct delivery. They belong to the parser and last until it next delivers,
    /// seeks, sleeps or is freed. Null when the bytes went through `copy_bytes`.
    const uint8_t* data;
    /// The number of bytes delivered.
    uint32_t length;
    /// KV_PAYLOAD_*.
    uint32_t flags;
    /// The position of the pack or packet that carried the unit's first byte.
    int64_t packet_position;
    /// The position of the unit's first byte.
    int64_t unit_position;
    /// The presentation time; -1 when there is none. A stream of an MZL list that begins before the list's first
    /// picture has negative times there.
    int64_t pts;
    /// The private header that came before the payload and is not part of it: the substream id and the bytes after it
    /// for DVD audio and subpictures, the first four payload bytes for HDMV LPCM and AES3.
    uint8_t header_bytes[32];
    /// The number of valid `header_bytes`.
    uint8_t header_count;
    /// 1 only in the empty record with which a pull output answers at the end of the data.
    uint8_t end_of_stream;
    /// HDMV LPCM and AES3: the bytes of the unit as converted (mp2Demux), or of the whole PES payload after its four
    /// header bytes (mpegDemux). Otherwise 0.
    uint32_t frame_size;
    uint8_t reserved[4];
} payload_info_struct;
KV_DEMUX_ASSERT_SIZE(payload_info_struct, 82);

/// payload_info_struct and what the mp2Demux family knows besides.
typedef struct payload_info_ex_struct {
    payload_info_struct payload;
    /// The number of breaks in the transport stream's continuity counter that fell to this unit; 0 for a sound unit.
    uint32_t marker_count;
    uint8_t reserved[128];
} payload_info_ex_struct;
KV_DEMUX_ASSERT_SIZE(payload_info_ex_struct, 214);

/// The times of one unit.
typedef struct timing_info_struct {
    /// The presentation time; -1 when there is none.
    int64_t start_time;
    /// `start_time` plus the unit's duration; 0 when the duration is unknown, as it always is in the mpegDemux family.
    int64_t end_time;
    /// The number of bytes delivered.
    uint32_t length;
    uint8_t reserved0[1];
    /// 1 when `start_time` is not -1.
    uint8_t start_valid;
    uint8_t reserved1[10];
    /// 1 when `clock` holds a value, which it does for push outputs only.
    uint8_t clock_valid;
    uint8_t reserved2[7];
    /// The PCR or SCR of the packet that carried the unit.
    int64_t clock;
    uint8_t reserved3[16];
    /// 1 when `clock` was interpolated from earlier PCRs; mp2Demux family only.
    uint8_t clock_estimated;
    uint8_t reserved4[7];
} timing_info_struct;
KV_DEMUX_ASSERT_SIZE(timing_info_struct, 72);

#pragma pack(pop)

#ifdef __cplusplus
}
#endif
