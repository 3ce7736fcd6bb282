#include "engine/live/streaming.h"

#include "engine/demux/attachment.h"
#include "engine/demux/delivery.h"
#include "engine/open/classification.h"
#include "engine/open/detection.h"
#include "engine/open/head_analysis.h"
#include "engine/open/head_scan.h"
#include "engine/open/stream_format.h"

namespace engine {
namespace {

using common::Bytes;
using container::Reader;

Reader reader_of(const common::Host& host, Bytes head) {
    Reader reader(host);
    reader.lend(head, 0, /*more_may_follow=*/true);
    return reader;
}

bool sm_detect_file_type(const Setup& setup, Media& media, Bytes head, bool weak) {
    Reader reader = reader_of(setup.host, head);
    const DetectionOptions options{
        .scan_size = std::ssize(head), .stream_mask = setup.settings.stream_mask, .weak = weak};
    return detect_file_type(setup.host, media, reader, options) == OpenResult::opened;
}

/// Has a parser of its own, so that the host's packet callbacks see these bytes only once, when they are delivered.
bool sm_gather_stream_info(const Setup& setup, Media& media, Bytes head) {
    parser_struct parser(setup, media, {}, reader_of(setup.host, head));
    parser.set_split_functions();
    if (!add_all_streams(parser) || scan_stream_headers(parser) != OpenResult::opened) return false;
    for (const auto& input : parser.streams) find_first_frame(*input);
    for (const auto& stream : media.streams) {
        // Where these bytes were too few to show a format, later ones will.
        stream->format_known = stream->has_format_block;
        if (stream->is_video())
            stream->format_block.video.flags = stream->format.interlaced ? KV_VIDEO_INTERLACED : KV_VIDEO_PROGRESSIVE;
    }
    return true;
}

void sm_map_pmt_stream_types(Media& media) {
    for (const auto& stream : media.streams) map_pmt_stream_type(*stream);
}

void start_over(const common::Host& host, Media& media) {
    media = Media(host);
    media.is_pushed = true;
}

}  // namespace

bool Streaming::DetectionPace::is_due(size_t size, size_t max_size) const {
    constexpr size_t kFreeBytes = 16 * common::kMiB;
    if (size <= last_size_) return false;
    return total_size_ < kFreeBytes || size == max_size || size - last_size_ >= last_size_ / 8;
}

void Streaming::DetectionPace::note_try(size_t size) {
    last_size_ = size;
    total_size_ += size;
}

Streaming::Streaming(const Setup& setup, Media& media, const mp2dmux_sm_init_settings& settings)
    : settings_(settings), input_(setup.host, *settings.input), parser_(setup, media, {}, Reader(setup.host)) {
    start_over(setup.host, media);
    parser_.on_format = collect_stream_format;
}

bool Streaming::sm_announce(const void* record) {
    input_.announce(record);
    return is_detected_ ? sm_process() : detect();
}

bool Streaming::sm_add_stream(const mp2dmux_sm_stream_settings& settings) {
    return add_stream(parser_, {
                                   .program_index = settings.program_index,
                                   .stream_index = settings.stream_index,
                                   .output = settings.output,
                                   .mvc_combine = settings.mvc_combine,
                                   .pes_output = settings.pes_output,
                                   .unparsed = settings.unparsed,
                               });
}

void Streaming::sm_flush() {
    parser_.reset_parse_state();
    input_.discard();
    pace_ = {};
}

bool Streaming::sm_done() {
    if (parser_.streams.empty()) return true;
    parser_.forget_failure();
    if (!input_.drain(parser_.reader, [this] { return step(); }) && !parser_.failed()) {
        // The host has fewer bytes than it announced, so the input ends here.
        parser_.reader.lend({}, input_.position(), /*more_may_follow=*/false);
        step();
    }
    return !parser_.failed();
}

bool Streaming::detect() {
    const size_t size = std::min(input_.pending(), input_.max_request());
    if (!pace_.is_due(size, input_.max_request())) return false;
    const std::optional<Bytes> head = input_.peek(size);
    if (!head) return false;
    const Bytes shown = common::take(*head, size);
    // A try that runs out of memory does not count: the same bytes may do the next time.
    const auto try_head = [&] {
        const bool is_described = describe_input(shown);
        pace_.note_try(shown.size());
        return is_described;
    };
    is_detected_ = common::guarded(parser_.host, false, try_head);
    if (!is_detected_) start_over(parser_.host, parser_.media);
    return is_detected_;
}

bool Streaming::describe_input(Bytes head) {
    Media& media = parser_.media;
    const bool weak = (settings_.flags & KV_STREAM_MODE_WEAK_DETECTION) != 0;
    if (!sm_detect_file_type(parser_.setup, media, head, weak)) return false;
    if (weak && media.system_type == SystemType::transport_stream) {
        sm_map_pmt_stream_types(media);
    } else if (!sm_gather_stream_info(parser_.setup, media, head)) {
        return false;
    }
    parser_.set_split_functions();
    return true;
}

bool Streaming::sm_process() {
    return input_.process(parser_.reader, /*min_pending=*/0, [this] { return step(); });
}

/// Lets no exception pass, so that the bytes which have been read are confirmed whatever happens.
Step Streaming::step() {
    return common::guarded(parser_.host, Step::error, [this] {
        parser_.resume();
        const Step result = parser_.step();
        while (!parser_.failed() && deliver_queued_au(parser_)) {
        }
        return parser_.failed() ? Step::error : result;
    });
}

}  // namespace engine
