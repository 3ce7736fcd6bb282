#pragma once

#include "common/clock.h"
#include "common/host_memory.h"
#include "common/stream_codes.h"
#include "engine/stream_index.h"
#include "kv_demux/mp2demux.h"
#include "parser_manager/records.h"

namespace engine {

using common::FormatCode;
using common::kNoPosition;
using common::kNoTime;
using common::StreamClass;
using common::StreamType;
using common::SystemType;
using parser_manager::au_struct;
using parser_manager::init_struct;
using enum parser_manager::AuFlag;

/// The frame_rate_code of ISO/IEC 13818-2 table 6-4.
enum class FrameRateCode : uint8_t { other, fps23_976, fps24, fps25, fps29_97, fps30, fps50, fps59_94, fps60 };

FrameRateCode frame_rate_to_code(double rate);

/// How long a stream's units last.
struct StreamCadence {
    double frame_rate = 0;
    FrameRateCode frame_rate_code = FrameRateCode::other;
    /// In ticks.
    int64_t frame_period = 0;
    /// The rate of the coded pictures, which is lower than the frame rate where there is pulldown.
    double coded_frame_rate = 0;
    /// The pulldown shows every picture twice.
    bool doubles_frames = false;
    /// In ticks.
    double audio_frame_duration = 0;
    /// Of elementary MPEG audio, as its frames show them: the bytes of a frame on average, and where frame 0 would
    /// begin if every frame had that size. 0 until they have.
    double audio_frame_bytes = 0;
    int64_t audio_frame_origin = 0;
};

/// Where a stream lies in time and in the input.
struct StreamExtent {
    int64_t first_pts = 0;
    int64_t last_pts = 0;
    int64_t duration = 0;
    int64_t first_position = 0;
    int64_t last_position = 0;
};

/// The bytes of an AVC-Intra elementary stream that come before its frames of fixed size.
constexpr int64_t kAvcIntraHeaderSize = 512;

enum class MediaKind : uint8_t { other, video, audio, subtitle };

/// An elementary stream of the open input.
struct stream_struct {
    // What the container says.
    StreamClass stream_class = StreamClass::other;
    StreamType stream_type = StreamType::none;
    FormatCode format_code = FormatCode::unknown;
    uint16_t pid = 0;
    uint8_t stream_id = 0;
    uint8_t substream_id = 0;
    common::HostBuffer descriptors;
    uint8_t pes_scrambling = 0;
    uint8_t ts_scrambling = 0;
    /// The PID carries sections instead of PES packets.
    bool section_stream = false;
    /// MVC sub-bitstreams: which dependent view this is, from 1.
    int32_t view_index = 0;
    uint8_t cue_stream_type = 0;
    uint8_t component_tag = 0;
    bool has_discontinuity = false;
    /// The subpictures of a DVD title: their 16 colours.
    std::vector<uint8_t> palette;
    /// The host's; null when it gave none.
    ts_decryptor_struct* decryptor = nullptr;
    bool has_asked_for_decryptor = false;

    // What the stream's own data says.
    bool format_known = false;
    MediaKind kind = MediaKind::other;
    init_struct format;
    mp2dmux_format_block format_block{};
    bool has_format_block = false;
    bool has_b_pictures = false;
    /// The size of every frame, for the video formats that have one; otherwise 0.
    uint32_t fixed_frame_size = 0;
    /// How many pictures the scan of the input's head saw, from the first I picture on.
    size_t analysed_units = 0;
    StreamCadence cadence;
    StreamExtent extent;
    std::optional<StreamIndex> index;

    bool is_video() const { return kind == MediaKind::video; }
    bool is_audio() const { return kind == MediaKind::audio; }
    bool is_pcm() const { return is_audio() && common::is_pcm(format_code); }
    bool is_mvc() const {
        return common::is_one_of(format_code, FormatCode::h264_dependent_view, FormatCode::h264_mvc);
    }
    bool is_unscrambled() const { return pes_scrambling == 0 && ts_scrambling == 0; }
    bool is_scrambled_with_decryptor() const { return pes_scrambling == 0 && ts_scrambling != 0 && decryptor; }
    bool is_readable() const { return is_unscrambled() || is_scrambled_with_decryptor(); }
    bool is_indexable() const { return (is_video() || is_audio()) && is_readable(); }
    /// H.264 and HEVC, where any picture can refer to any other, and an I picture is not always a way in.
    bool has_nal_units() const { return common::is_h264_view(format_code) || format_code == FormatCode::hevc; }

    /// Whether decoding can start at a unit with these flags.
    bool is_random_access(uint32_t flags) const {
        return (flags & (has_nal_units() ? AU_IDR | AU_RECOVERY_POINT : AU_I_PICTURE)) != 0;
    }
    /// In ticks, for a unit with these flags; 0 when unknown.
    int64_t get_au_duration(uint32_t flags) const;
    /// The bytes of an audio frame on average, which maps positions in an elementary stream to times and back: those
    /// that its frames show, or else those that its format gives; 0 when unknown.
    double mean_frame_bytes() const;
    /// How many frames of elementary audio come before a position, by mean_frame_bytes; 0 when unknown.
    double frames_before(int64_t position) const;
    /// The record that the host gets. Its pointers lead into this stream.
    mp2dmux_stream_format_struct describe() const;
};

}  // namespace engine
