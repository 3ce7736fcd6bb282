/*
 * Builds an index by running the parser over the media and turning the access units it delivers
 * into entries. Each pass attaches its streams with empty indexes, and read_on then steps the
 * parser, which hands units to collect_index_au, until the data ends. finalize_index follows every
 * such run and gives the collected entries their times. For a growing file the parser is kept, so
 * that continue_index can go on from there; an error, an abort or an exception drops all the
 * indexes.
 */
#include "engine/index/indexer.h"

#include "engine/demux/attachment.h"
#include "engine/index/finalize.h"

namespace engine {
namespace {

using Entry = au_index_entry_struct;

/// Of the time stamp and the clock reference of a unit's packet, over a wrap of the clock too.
int32_t clock_lead(const au_struct& unit) {
    if (!unit.has_pes_pts || unit.pcr.ticks < 0) return Entry::kNoLead;
    const int64_t lead = common::clock_step(unit.pcr.ticks, unit.pts);
    // INT32_MIN stays outside the range, so the lowest lead that can be stored is INT32_MIN + 1.
    return static_cast<int32_t>(std::clamp<int64_t>(lead / common::kTicksPerTimestamp, INT32_MIN + 1, INT32_MAX));
}

// The unit is released ahead of the early returns, so units that make no entry are released too. A
// borrowed index takes no entries, because it is a copy of another stream's.
void collect_index_au(input_stream_struct& input, const au_struct& unit) {
    input.release(unit);
    stream_struct& stream = input.stream;
    if (unit.lead_bytes > 0 || !stream.index || stream.index->is_borrowed) return;
    std::vector<Entry>& entries = stream.index->entries;
    if (stream.is_video() && entries.empty() && !unit.has(AU_I_PICTURE)) return;
    stream.has_b_pictures |= unit.has(AU_B_PICTURE);

    // In a multiplexed file an entry points at the packet, and `offset` leads from there to the
    // unit: a packet at 5000 with its unit at 5120 gives position 5000 and offset 120. In an
    // elementary stream the offset is 0.
    const int64_t position = input.parser.media.is_elementary() ? unit.file_pos : unit.packet_file_pos;
    entries.push_back({
        .position = position,
        .offset = static_cast<uint32_t>(unit.file_pos - position),
        .flags = unit.flags | (stream.is_random_access(unit.flags) ? AU_RANDOM_ACCESS : 0U),
        .pts = unit.has_pes_pts ? unit.pts : kNoTime,
        .duration = unit.duration > 0 ? unit.duration : static_cast<double>(stream.get_au_duration(unit.flags)),
        .order = unit.temporal_ref,
        .clock_lead = clock_lead(unit),
    });
}

/// In a growing file, the pictures from the last I picture on may yet be joined by some that are presented earlier.
size_t count_settled(const stream_struct& stream, const StreamIndex& index, bool is_growing) {
    size_t count = index.entries.size();
    if (!is_growing || !stream.is_video()) return count;
    while (count > index.presentation_order.size() && !index.entries[--count].has(AU_I_PICTURE)) {
    }
    return count;
}

// The base is the first H.264 stream of a program that also holds the dependent view; programs
// lacking either are passed over.
const stream_struct* find_base_view(const Media& media, const stream_struct& dependent) {
    for (const auto& program : media.programs) {
        const auto base = std::ranges::find(program->streams, FormatCode::h264, &stream_struct::format_code);
        if (base != program->streams.end() && std::ranges::count(program->streams, &dependent) > 0) return *base;
    }
    return nullptr;
}

void borrow_base_index(const Media& media, stream_struct& dependent, StreamIndex& index) {
    const stream_struct* base = find_base_view(media, dependent);
    if (!base || !base->index || base->index->entries.empty()) return;
    // This is a copy, so it must be taken after the base has its final times, and again whenever
    // the base has grown.
    index = *base->index;
    index.is_borrowed = true;
    dependent.extent = base->extent;
}

/// The streams that can be read together: all of them, or those of each DVD title.
std::vector<std::vector<StreamAddress>> plan_passes(const Media& media) {
    if (media.kind != InputKind::ifo) return {media.addresses()};
    std::vector<std::vector<StreamAddress>> passes(media.programs.size());
    for (const StreamAddress& address : media.addresses()) passes[address.program_index].push_back(address);
    return passes;
}

}  // namespace

// `work` reports failure by returning false or by throwing. Both ways free the index, so that no
// half-built one stays behind; an exception is then passed on.
template <typename Work>
bool Indexer::all_or_nothing(Work&& work) {
    try {
        if (work()) return true;
    } catch (...) {
        free_index();
        throw;
    }
    free_index();
    return false;
}

bool Indexer::build_index() {
    return media_.index_built || all_or_nothing([&] {
               const std::vector<std::vector<StreamAddress>> passes = plan_passes(media_);
               time_lines_.clear();
               for (const std::vector<StreamAddress>& streams : passes) {
                   parser_ = init_parser(setup_, media_);
                   if (!parser_ || !attach_streams(streams)) return false;
                   // Comparing addresses picks out the first pass, so the message appears once;
                   // this needs `streams` to be a reference into `passes`.
                   if (&streams == &passes.front()) setup_.host.info("Building index...");
                   const int64_t start = parser_->navigator.title_start().value_or(media_.files.data_start);
                   if (!parser_->seek_position(start) || !read_on()) return false;
               }
               // Set only after the last pass, so that a failure in any pass cannot leave the
               // index marked as built.
               media_.index_in_use = media_.index_built = true;
               return true;
           });
}

// Needs the parser that read_on leaves in place for a growing file. If reading on fails, the
// entries from earlier runs are lost as well.
bool Indexer::continue_index() {
    parser_->resume();
    return all_or_nothing([&] { return read_on(); });
}

void Indexer::free_index() {
    parser_.reset();
    time_lines_.clear();
    for (const auto& stream : media_.streams) stream->index.reset();
    media_.index_in_use = media_.index_built = false;
}

bool Indexer::attach_streams(const std::vector<StreamAddress>& streams) {
    parser_->on_unit = collect_index_au;
    return std::ranges::all_of(streams, [&](const StreamAddress& address) {
        // A stream that cannot be indexed is passed over and does not fail the pass.
        if (!address.stream->is_indexable()) return true;
        address.stream->index.emplace();
        return add_scanned_stream(*parser_, address) != nullptr;
    });
}

bool Indexer::read_on() {
    const int64_t total_size = media_.files.total_size();
    // The step is one percent, but at least 1 so that the threshold still advances in files under
    // 100 bytes. With 5000 bytes the step is 50, and passing 2500 reports 50 percent.
    const int64_t progress_step = std::max<int64_t>(total_size / 100, 1);
    int64_t threshold = parser_->reader.position() + progress_step;
    // With no streams attached the parser is never stepped, and control goes straight on to
    // finalizing.
    for (Step result = parser_->streams.empty() ? Step::end_of_data : Step::done; result == Step::done;) {
        result = parser_->step();
        if (parser_->reader.position() > threshold) {
            const double share = static_cast<double>(threshold) / static_cast<double>(total_size);
            setup_.host.progress(common::truncated<int>(share * 100), "%d percent complete");
            threshold += progress_step;
        }
        if (result == Step::error || setup_.ask(setup_.aux.abort_query)) return false;
    }
    if (!media_.files.growing) parser_.reset();
    common::reporting(setup_.host, kNoTemporaryIndexMessage, [&] { finalize_index(); });
    return true;
}

// Runs after each pass and each continuation, so it must build on earlier results: resize keeps
// the time lines that exist. Streams of programs come first, then those in no program, and
// borrowed indexes last, as they copy finished times.
void Indexer::finalize_index() {
    // A stream that programs share is timed with the first.
    std::vector<const stream_struct*> timed;
    time_lines_.resize(media_.programs.size());
    for (size_t program = 0; program < media_.programs.size(); ++program) {
        std::vector<IndexedStream> streams;
        for (stream_struct* stream : media_.programs[program]->streams) {
            const std::optional<StreamIndex>& index = stream->index;
            // Skipping streams already in `timed` keeps a shared stream from being put on a second
            // program's time line.
            if (!index || index->is_borrowed || std::ranges::count(timed, stream) > 0) continue;
            timed.push_back(stream);
            streams.push_back({stream, count_settled(*stream, *index, media_.files.growing)});
        }
        finalize_program_index(streams, time_lines_[program]);
    }
    for (const auto& stream : media_.streams) {
        std::optional<StreamIndex>& index = stream->index;
        if (index && !index->is_borrowed && std::ranges::count(timed, stream.get()) == 0)
            finalize_stream_index(*stream, count_settled(*stream, *index, media_.files.growing));
        if (index && media_.kind == InputKind::ifo) index->sort_positions();
    }
    for (const auto& stream : media_.streams) {
        std::optional<StreamIndex>& index = stream->index;
        // Applies to a dependent view that collected no entries of its own, or whose earlier copy
        // has to be renewed.
        if (stream->format_code == FormatCode::h264_dependent_view && index &&
            (index->is_borrowed || index->entries.empty()))
            borrow_base_index(media_, *stream, *index);
    }
    media_.update_program_durations();
}

bool get_index_entry(const common::Host& host, const stream_struct& stream, index_entry_struct& copy, uint32_t number) {
    if (!stream.index) return host.refuse("No index has been created for this stream");
    const std::vector<Entry>& entries = stream.index->entries;
    if (number >= entries.size())
        return host.refuse("Invalid index number, range is 0 .. %u", static_cast<unsigned>(entries.size()));

    const Entry& entry = entries[number];
    copy.position = entry.position;
    copy.time = entry.presentation_time;
    copy.dts = kNoTime;
    if (entry.has(AU_B_PICTURE)) copy.picture_type = KV_PICTURE_B;
    if (entry.has(AU_P_PICTURE)) copy.picture_type = KV_PICTURE_P;
    if (entry.has(AU_I_PICTURE)) copy.picture_type = KV_PICTURE_I;
    copy.temporal_reference = 0;
    // Only the low eight bits of the entry's flags reach the caller.
    copy.flags = static_cast<uint8_t>(entry.flags);
    return true;
}

}  // namespace engine
