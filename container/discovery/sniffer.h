// Recognises the inputs that hold a single stream: elementary streams, and PES packets without a container.
#pragma once

#include <optional>

#include "container/discovery/scan.h"
#include "container/mpeg/elementary_framer.h"

namespace container {

struct SingleStream {
    /// Unknown for PES packets, whose stream id says whether they are audio or video.
    common::FormatCode format = common::FormatCode::unknown;
    common::StreamType stream_type = common::StreamType::none;
    uint8_t stream_id = kFirstVideoId;
    uint8_t substream_id = 0;
    /// Of the header that was recognised. Set for H.264 only.
    int64_t position = 0;
    /// MPEG audio: 1 to 3.
    uint8_t layer = 0;
    std::optional<PrefixedAc3> prefixed_ac3;
    /// PES packets: the standard that they follow, and whether they are video packets of length 0.
    common::SystemType system_type = common::SystemType::elementary;
    bool unbounded_video = false;

    bool is_pes() const { return system_type != common::SystemType::elementary; }
};

using Sniffed = std::optional<SingleStream>;

struct SniffOptions {
    /// The first byte of the data, where every test begins.
    int64_t start = 0;
    int64_t limit = 0;
    /// How many ADTS headers must follow each other. Two always do when the data ends after them.
    int adts_headers = 2;
    /// H.264 may begin with SEI or a second delimiter in place of a sequence parameter set.
    bool h264_without_sps = false;
};

/// MPEG audio, ADTS, AC-3 (also behind prefixes), MPEG-1/2 video, MPEG-4 Part 2, H.264 and HEVC, at the start.
Sniffed sniff_elementary(Reader& reader, const SniffOptions& options);
/// H.263 at the start. Its header says little, so this is a last resort unless the file's name suggests it.
Sniffed sniff_h263(Reader& reader, const SniffOptions& options);
/// PES packets of audio and of video, and then the formats of `sniff_elementary`, anywhere near the start.
Sniffed scan_for_single_stream(Reader& reader, const SniffOptions& options);

}  // namespace container
