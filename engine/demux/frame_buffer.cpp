/*
 * Takes a unit's bytes out of its stream, joins dependent views to it and converts the result as
 * the settings ask. Where nothing has to change, the answer is a view of the stream's own storage,
 * and nothing is copied. Joined and converted bytes go to `frame_`, so a fetch may overwrite what
 * an earlier one returned. When a conversion reads from `frame_` itself, the two buffers change
 * places first.
 */
#include "engine/demux/frame_buffer.h"

#include "common/aes3.h"
#include "engine/demux/sample_format.h"

namespace engine {
namespace {

using common::Bytes;
using common::MutableBytes;

constexpr const char* kNoFrameBufferMessage = "Unable to allocate %d bytes for a frame buffer";

/// The bytes stay where they are until the stream gets its next piece.
std::optional<Bytes> take_bytes(input_stream_struct& input, const au_struct& unit) {
    const Bytes bytes = common::take(input.manager.From(unit.stream_pos), unit.size);
    // The stream lets go of the unit even when its bytes turn out to be incomplete, so a failed
    // fetch does not hold up storage.
    input.release(unit);
    return bytes.size() == unit.size ? std::optional(bytes) : std::nullopt;
}

}  // namespace

std::optional<Bytes> FrameBuffer::fetch_frame(input_stream_struct& input, const au_struct& unit, Lifetime lifetime) {
    std::optional<Bytes> frame = take_bytes(input, unit);
    // Pieces of payload do not correspond from view to view, so only whole units are joined.
    if (frame && !input.unparsed && !input.views.dependents.empty()) frame = join_views(input, *frame);
    if (!frame) return std::nullopt;
    if (!input.unparsed && !input.pes_output) frame = convert(input, *frame);
    // Bytes in the stream's storage last only until its next piece. A caller that needs them
    // longer gets a copy, unless they begin at the start of `frame_` already.
    if (lifetime == Lifetime::until_next_step || holds(*frame)) return frame;

    frame_.reserve(host_, frame->size(), kNoFrameBufferMessage);
    common::copy_bytes(*frame, frame_.data());
    return frame_.bytes().first(frame->size());
}

std::optional<Bytes> FrameBuffer::join_views(input_stream_struct& base, Bytes base_unit) {
    size_t size = base_unit.size();
    // Every dependent view must have a unit before any is taken, so that a missing one leaves all
    // the queues as they are. The same pass adds up the size, because the buffer must not grow
    // once parts are in it.
    for (const input_stream_struct* dependent : base.views.dependents) {
        if (dependent->queue.empty()) return std::nullopt;
        size += dependent->queue.front().size;
    }
    frame_.reserve(host_, size, kNoFrameBufferMessage);
    uint8_t* end = common::copy_bytes(base_unit, frame_.data());
    for (input_stream_struct* dependent : base.views.dependents) {
        const std::optional<Bytes> view = take_bytes(*dependent, dependent->queue.take_front());
        if (!view) return std::nullopt;
        end = common::copy_bytes(*view, end);
    }
    return frame_.bytes().first(size);
}

Bytes FrameBuffer::convert(input_stream_struct& input, Bytes frame) {
    const stream_struct& stream = input.stream;
    // This setting comes first, but formats other than these two go on to the settings below.
    if (settings_.sample_format_output != 0) {
        if (stream.format_code == FormatCode::aac_adts) return without_adts_header(frame);
        if (common::is_h264_view(stream.format_code))
            return write_length_prefixed(frame, buffer_apart_from(frame, length_prefixed_capacity(frame.size())));
    }
    // With PCM conversion on, anything that is not PCM leaves here unchanged, AES3 bursts
    // included.
    if (settings_.pcm_conversion != 0) return common::is_pcm(stream.format_code) ? convert_pcm(input, frame) : frame;
    if (settings_.keep_aes3_payload != 0 || !common::is_aes3_burst(stream.format_code)) return frame;
    const MutableBytes out = buffer_apart_from(frame, frame.size());
    return out.first(common::unpack_aes3_samples(frame, stream.format.pcm_bits, /*skip_preamble=*/true, out));
}

Bytes FrameBuffer::convert_pcm(input_stream_struct& input, Bytes frame) {
    const init_struct& format = input.stream.format;
    const FormatCode code = input.stream.format_code;
    // The room is for the worst case: 100 bytes in get 100 + 20 + 48 = 168, of which only the part
    // written is returned.
    const MutableBytes out = buffer_apart_from(frame, converted_pcm_capacity(frame.size()));
    if (code == FormatCode::aes3_pcm) return out.first(common::convert_aes3_frame(frame, format.pcm_bits, out));
    if (code == FormatCode::hdmv_lpcm) return out.first(convert_hdmv_lpcm(frame, format.pcm_bits, out));

    const std::optional<size_t> size =
        reorder_dvd_lpcm(frame, format.pcm_bits, format.channels, input.partial_group, out);
    if (!size) host_.error("Unable to process odd number of DVD LPCM samples");
    // A unit that cannot be reordered becomes an empty frame after the message, not a missing one,
    // so the caller still gets a value.
    return out.first(size.value_or(0));
}

MutableBytes FrameBuffer::buffer_apart_from(Bytes frame, size_t size) {
    const bool is_second = holds(frame);
    // The swap moves the bytes to be read into `spare_`, where `frame` still points at them, and
    // the reserve below then works on the other buffer. Without it, a joined H.264 unit would be
    // overwritten while its length-prefixed form is written.
    if (is_second) std::swap(frame_, spare_);
    frame_.reserve(host_, size,
                   is_second ? "Unable to allocate %d bytes for a second data buffer" : kNoFrameBufferMessage);
    return frame_.bytes().first(size);
}

}  // namespace engine
