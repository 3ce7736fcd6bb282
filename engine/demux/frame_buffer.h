#pragma once

#include <optional>

#include "engine/demux/input_stream.h"

namespace engine {

/// Takes units out of their streams and gives them the form that a parser's settings ask for.
class FrameBuffer {
public:
    /// How long the bytes of a fetched unit are needed.
    enum class Lifetime : uint8_t { until_next_step, until_next_fetch };

    FrameBuffer(const common::Host& host, const mp2dmux_parser_settings& settings) : host_(host), settings_(settings) {}

    /// The unit, with those of the views that are combined with it. Nothing when the stream no longer has its bytes.
    std::optional<common::Bytes> fetch_frame(input_stream_struct& input, const au_struct& unit, Lifetime lifetime);

private:
    std::optional<common::Bytes> join_views(input_stream_struct& base, common::Bytes base_unit);
    common::Bytes convert(input_stream_struct& input, common::Bytes frame);
    common::Bytes convert_pcm(input_stream_struct& input, common::Bytes frame);
    /// Room for the result of a conversion.
    common::MutableBytes buffer_apart_from(common::Bytes frame, size_t size);
    bool holds(common::Bytes frame) const { return frame.data() == frame_.data(); }

    const common::Host& host_;
    const mp2dmux_parser_settings& settings_;
    common::HostBuffer frame_;
    /// Holds what a conversion reads, when that was in `frame_`.
    common::HostBuffer spare_;
};

}  // namespace engine
