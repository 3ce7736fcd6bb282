#include "engine/open/head_scan.h"

#include "common/scoped_value.h"
#include "engine/demux/attachment.h"
#include "engine/open/stream_format.h"

namespace engine {
namespace {

void ask_for_decryptor(const Setup& setup, const program_struct& program, stream_struct& stream) {
    if (stream.is_unscrambled() || !setup.aux.decryptor_provider || std::exchange(stream.has_asked_for_decryptor, true))
        return;
    const mp2dmux_program_info_struct program_info = program.describe();
    const mp2dmux_stream_format_struct stream_format = stream.describe();
    stream.decryptor = setup.aux.decryptor_provider(setup.host.context(), &program_info, &stream_format);
}

bool has_parser(const stream_struct& stream) {
    return stream.is_readable() &&
           !common::is_one_of(stream.stream_class, StreamClass::other, StreamClass::dvd_audio_mode_7);
}

void collect_info_au(input_stream_struct& input, const au_struct& unit) {
    input.release(unit);
    if (unit.lead_bytes > 0) return;
    input.queue.push_back(unit);
    stream_struct& stream = input.stream;
    stream.has_b_pictures |= unit.has(AU_B_PICTURE);
    if (!common::is_time(unit.pts)) return;
    if (!common::is_time(stream.extent.first_pts) || unit.pts < stream.extent.first_pts)
        stream.extent.first_pts = unit.pts;
    stream.extent.last_pts = std::max(stream.extent.last_pts, unit.pts);
}

/// Tells when the scan has seen enough of one stream. That never ceases to hold.
class HeadProgress {
public:
    explicit HeadProgress(const input_stream_struct& input) : input_(&input) {}

    bool is_satisfied() {
        const UnitQueue& units = input_->queue;
        for (; counted_ < units.size(); ++counted_) {
            if (units[counted_].has(AU_I_PICTURE)) ++i_pictures_;
            has_sequence_start_ |= units[counted_].has(AU_SEQUENCE_START);
        }
        return !awaits_time_stamp() && (input_->stream.is_video() ? has_enough_pictures() : counted_ > 0);
    }

private:
    bool has_enough_pictures() const {
        constexpr size_t kMinPictures = 120;
        const size_t min_i_pictures = input_->stream.is_mvc() ? 0 : 2 + input_->parser.setup.settings.extra_video_units;
        return i_pictures_ >= min_i_pictures && counted_ >= kMinPictures && has_sequence_start_;
    }

    bool awaits_time_stamp() const {
        constexpr int64_t kPatience = 10 * common::kMiB;
        const stream_struct& stream = input_->stream;
        const parser_struct& parser = input_->parser;
        const bool needs_time = stream.is_video() || (stream.is_audio() && !parser.media.is_elementary());
        return needs_time && !common::is_time(stream.extent.first_pts) && parser.distance() < kPatience;
    }

    const input_stream_struct* input_;
    size_t counted_ = 0;
    size_t i_pictures_ = 0;
    bool has_sequence_start_ = false;
};

/// How the head scan ended.
enum class HeadEnd : uint8_t {
    satisfied,
    /// At the scan size that the host set, before every stream was satisfied.
    limited,
    /// At the end of the data, or at a failure.
    ended,
};

/// Data came, and no probe that the stream's codes allow found a format in it, though the scan went on to the end
/// of the data. After Open it goes out as it is, in pieces. A scan that the host's limit cut short, like pushed input,
/// may not have reached what the probes need: the stream is probed on as its data comes. A video stream without
/// pictures fails Open as before.
bool is_unrecognised(const parser_struct& parser, const input_stream_struct& input, HeadEnd head_end) {
    const stream_struct& stream = input.stream;
    return head_end != HeadEnd::limited && !parser.media.is_pushed && !stream.format_known &&
           stream.format_code == FormatCode::unknown && !stream.is_video() && !input.manager.HasConsumer() &&
           input.manager.GetWritePosition() > 0;
}

HeadEnd read_head(parser_struct& parser) {
    const int64_t scan_size_mb = parser.setup.settings.scan_size_mb;
    const int64_t limit = scan_size_mb > 0 ? scan_size_mb * int64_t{common::kMiB} : container::kNoLimit;
    std::vector<HeadProgress> open;
    for (const auto& input : parser.streams) open.emplace_back(*input);
    const auto all_satisfied = [&] {
        while (!open.empty() && open.back().is_satisfied()) open.pop_back();
        return open.empty();
    };
    const Step last = parser.run_until([&] { return all_satisfied() || parser.distance() >= limit; });
    if (all_satisfied()) return HeadEnd::satisfied;
    return last == Step::done ? HeadEnd::limited : HeadEnd::ended;
}

}  // namespace

bool add_program_streams(parser_struct& parser, int32_t program_index) {
    const program_struct& program = *parser.media.program_at(program_index);
    for (int32_t index = 0; index < std::ssize(program.streams); ++index) {
        stream_struct& stream = *program.streams[index];
        ask_for_decryptor(parser.setup, program, stream);
        if (!has_parser(stream)) stream.format_code = FormatCode::unsupported;
        if (parser.streams.find_input_stream_by_stream(stream)) continue;
        if (!add_scanned_stream(parser, {&stream, program_index, index}, FormatSource::stream_data)) return false;
    }
    return true;
}

bool add_all_streams(parser_struct& parser) {
    for (int32_t index = 0; index < std::ssize(parser.media.programs); ++index)
        if (!add_program_streams(parser, index)) return false;
    return true;
}

OpenResult scan_stream_headers(parser_struct& parser) {
    const common::ScopedValue unit_hook(parser.on_unit, collect_info_au);
    const common::ScopedValue format_hook(parser.on_format, collect_stream_format);
    for (const auto& input : parser.streams) input->stream.extent = {.first_pts = kNoTime, .last_pts = kNoTime};

    const HeadEnd head_end =
        parser.seek_position(parser.navigator.title_start().value_or(0)) ? read_head(parser) : HeadEnd::ended;
    if (parser.reader.failed()) return OpenResult::failed;
    if (head_end != HeadEnd::satisfied && parser.media.files.growing) return OpenResult::too_short;
    for (const auto& input : parser.streams) {
        if (is_unrecognised(parser, *input, head_end)) input->stream.format_code = FormatCode::unsupported;
        if (!settle_stream_format(input->stream, input->queue)) parser.media.timing_estimated = true;
    }
    return OpenResult::opened;
}

}  // namespace engine
