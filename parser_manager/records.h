// What a parser manager takes from the engine and what it hands back.
#pragma once

#include <algorithm>
#include <array>

#include "common/bytes.h"
#include "common/clock.h"
#include "common/stream_codes.h"

namespace parser_manager {

/// The flags of an access unit. Index files store these values.
enum AuFlag : uint32_t {
    AU_SEQUENCE_START = 0x1,
    AU_GOP_START = 0x2,
    AU_IDR = 0x4,
    AU_REPEAT_FIELD = 0x8,
    AU_TOP_FIELD_FIRST = 0x10,
    AU_PROGRESSIVE = 0x20,
    AU_INTERLACED = 0x40,
    AU_DISCONTINUITY = 0x80,  ///< Set by the index only.
    AU_I_PICTURE = 0x100,
    AU_P_PICTURE = 0x200,
    AU_B_PICTURE = 0x400,
    AU_RANDOM_ACCESS = 0x800,  ///< Set by the engine only.
    AU_DROP_FRAME = 0x1000,
    AU_CLOSED_GOP = 0x2000,
    AU_TIMECODE = 0x4000,  ///< The timecode comes from the stream and is not extrapolated.
    AU_RECOVERY_POINT = 0x8000,
};

enum class PictureStructure : uint8_t { unknown = 0, top_field = 1, bottom_field = 2, frame = 3 };

/// The bytes that some formats put between a PES header and the payload proper.
struct PrivateHeader {
    uint8_t count = 0;
    std::array<uint8_t, 8> bytes{};
};

/// A packet's program or system clock reference, in ticks.
struct PacketClock {
    int64_t ticks = common::kNoTime;
    /// The packet carried none, and this is interpolated from earlier ones.
    bool estimated = false;
};

/// Describes a piece of payload.
struct es_data_info_struct {
    /// Set when the piece begins a PES packet that has one.
    int64_t pts = common::kNoTime;
    PacketClock pcr;
    /// Of the piece's first byte, and of the pack or packet that carried it.
    int64_t file_pos = 0;
    int64_t packet_file_pos = 0;
    PrivateHeader private_header;
    /// PCM formats: the whole PES payload after the private header.
    uint32_t payload_length = 0;
    bool payload_start = false;
    /// Packets were lost before this piece.
    bool marker = false;
};

struct Timecode {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t frames = 0;

    constexpr int64_t whole_seconds() const { return (hours * 60 + minutes) * 60 + seconds; }
    /// How many frame numbers drop-frame counting at 30 frames a second has left out so far.
    constexpr int64_t dropped_frames() const { return hours * 108 + (minutes - minutes / 10) * 2; }
};

/// One access unit: a frame, a field pair, an audio frame, a PES packet or a chunk of opaque data.
struct au_struct {
    uint32_t size = 0;
    /// Not 0 only in the empty unit that announces the bytes before a stream's first header.
    uint32_t lead_bytes = 0;
    /// Counts the payload bytes since the last reset.
    int64_t stream_pos = 0;
    int64_t file_pos = 0;
    int64_t packet_file_pos = 0;
    /// From 1, among the units that begin in the packet; 0 when the unit begins at the packet's own position.
    uint32_t index_in_packet = 0;
    /// Of the picture header within the unit.
    uint32_t header_offset = 0;

    int64_t pts = common::kNoTime;
    /// `pts` is the time stamp of a PES packet that the unit begins in, not a time that follows from earlier units.
    bool has_pes_pts = false;
    PacketClock pcr;
    /// The time that the video itself states or implies, in ticks.
    int64_t timecode = common::kNoTime;
    /// In ticks; -1 when unknown.
    double duration = -1;

    uint32_t flags = 0;
    /// The temporal reference, or the low bits of the picture order count.
    int16_t temporal_ref = 0;
    PictureStructure structure = PictureStructure::unknown;
    uint8_t pic_struct = 0;
    uint8_t repeat_count = 0;
    uint32_t vop_time = 0;
    uint32_t frame_num = 0;
    Timecode tc;
    int32_t tc_offset = 0;
    uint8_t tc_counting_type = 0;

    PrivateHeader private_header;
    /// How many times packets were lost inside or before the unit.
    uint32_t marker_count = 0;
    /// Unparsed delivery: the piece begins a PES payload.
    bool payload_start = false;

    /// Whether any of the flags is set.
    constexpr bool has(uint32_t any_of) const { return (flags & any_of) != 0; }
};

/// What the frames of a DTS stream are made of, which its format code does not tell.
enum class DtsFraming : uint8_t { unknown, core, hd };

/// A stream's format, as its headers give it.
struct init_struct {
    static constexpr size_t kMaxConfigSize = 1024;

    common::FormatCode format = common::FormatCode::unknown;
    /// Also the data type of SMPTE 337M bursts, MPEG-1's constrained_parameters_flag and H.263's source format.
    uint32_t profile = 0;
    uint32_t level = 0;
    uint32_t byte_rate = 0;
    bool constant_bit_rate = false;

    uint32_t width = 0;
    uint32_t height = 0;
    double frame_rate = 0;
    /// The headers state the frame rate without holding the stream to it, so where the time stamps disagree they
    /// decide.
    bool frame_rate_is_nominal = false;
    /// Of the displayed picture.
    uint32_t aspect_x = 0;
    uint32_t aspect_y = 0;
    bool interlaced = false;
    bool top_field_first = false;
    uint32_t time_increment_resolution = 0;
    uint8_t avc_intra_class = 0;
    uint32_t num_units_in_tick = 0;
    uint32_t view_count = 0;

    uint32_t sample_rate = 0;
    /// The layer of MPEG audio; acmod for AC-3.
    uint16_t audio_layer = 0;
    uint16_t channels = 0;
    uint8_t bits_per_sample = 0;
    uint8_t lpcm_emphasis = 0;
    uint8_t lpcm_mute = 0;
    uint8_t lpcm_dynamic_range = 0;
    uint32_t samples_per_frame = 0;
    /// The bytes of a frame, decoded and coded. The latter is 0 when it varies.
    uint32_t pcm_frame_bytes = 0;
    uint32_t frame_bytes = 0;
    /// PCM: the stream's bytes for one sample of every channel.
    uint8_t block_align = 0;
    /// PCM: the rate and the size of the stream's samples, which in AES3 may carry audio of another rate and size.
    uint32_t pcm_rate = 0;
    uint8_t pcm_bits = 0;
    /// The bytes of AC-3's 16-bit words are not exchanged.
    bool ac3_stream_order = false;
    /// Dependent E-AC-3 substreams go with a plain AC-3 core.
    bool ac3_extension_flag = false;
    DtsFraming dts_framing = DtsFraming::unknown;

    /// The headers that a decoder is set up with.
    uint32_t config_size = 0;
    std::array<uint8_t, kMaxConfigSize> config{};

    common::Bytes Config() const { return {config.data(), config_size}; }
    /// Keeps as much as there is room for.
    void SetConfig(common::Bytes bytes) {
        config_size = static_cast<uint32_t>(std::min(bytes.size(), kMaxConfigSize));
        std::copy_n(bytes.begin(), config_size, config.begin());
    }
};

}  // namespace parser_manager
