/*
 * Takes access units from parsing to the outputs. deliver_access_unit gives each published unit a
 * time, discards the unwanted ones, and either writes the unit at once or queues it. push_step
 * sends queued units of direct streams, one in a call, and parses further when none is ready.
 * pull_info_hook runs the parser until the asking stream has a unit. Units of a base with
 * dependent views wait until deliver_combined_views finds a partner in each view.
 */
#include "engine/demux/delivery.h"

#include <cmath>
#include <cstring>

#include "common/bufstream_output.h"
#include "engine/demux/parser.h"
#include "engine/demux/unit_records.h"

namespace engine {
namespace {

using common::Bytes;
using Lifetime = FrameBuffer::Lifetime;

constexpr int32_t kPulled = 0;
constexpr int32_t kPullFailed = -1;

// An exception and an empty result end alike: the parser is marked as failed, and the caller gets
// nothing.
std::optional<Bytes> fetch_frame(input_stream_struct& input, const au_struct& unit, Lifetime lifetime) {
    parser_struct& parser = input.parser;
    const std::optional<Bytes> frame =
        parser.failing_on_exception([&] { return parser.frame_buffer.fetch_frame(input, unit, lifetime); });
    if (!frame) parser.fail("Unable to fetch frame from parser manager");
    return frame;
}

/// The record of a queued unit, with `data` in the parser's frame buffer.
std::optional<payload_info_ex_struct> fetch_record(input_stream_struct& input, const au_struct& unit) {
    // The record points into the frame buffer and owns no bytes, so it must be used before the
    // next fetch.
    const std::optional<Bytes> frame = fetch_frame(input, unit, Lifetime::until_next_fetch);
    if (!frame) return std::nullopt;
    payload_info_ex_struct record = fill_au_info(input, unit, frame->size());
    record.payload.data = frame->data();
    return record;
}

void push_or_queue(input_stream_struct& input, const au_struct& unit) {
    // Pull and direct streams queue only the unit's description. Its bytes are fetched when it is
    // delivered.
    if (input.mode != DeliveryMode::push_normal) return input.queue.push_back(unit);
    if (const std::optional<Bytes> frame = fetch_frame(input, unit, Lifetime::until_next_step))
        push_unit(input, unit, *frame);
}

// A dependent's unit goes into its own queue, a base's into the waiting list. Either arrival can
// complete a set, so both try the base afterwards.
void deliver_mvc_access_unit(input_stream_struct& view, const au_struct& unit) {
    input_stream_struct* base = view.views.base;
    (base ? view.queue : view.views.waiting).push_back(unit);
    deliver_combined_views(base ? *base : view);
}

void estimate_es_video_pts(au_struct& unit) {
    unit.pts = unit.timecode;
}

/// A frame is timed by counting the frames before it, each for its own duration, from the first frame since a move.
/// That one is placed by its position among the frames of the stream's start, on their grid where it is one of them.
void estimate_es_audio_pts(input_stream_struct& input, au_struct& unit) {
    const stream_struct& stream = input.stream;
    // A unit that already has a time keeps it, and without a mean frame size no position can be
    // turned into a frame count.
    if (unit.pts >= 0 || stream.mean_frame_bytes() == 0) return;
    const double frame_duration = stream.cadence.audio_frame_duration;
    FrameClock& clock = input.frame_clock;
    if (input.parser.media.prefixed_ac3) {
        // Each frame takes its own bytes plus the prefix, so the division gives its number: with
        // 1000 bytes in all, position 5000 is frame 5. The clock is placed anew for each unit that
        // comes this way.
        const int64_t frame = unit.file_pos / (stream.format.frame_bytes + int64_t{container::kAc3PrefixSize});
        clock.place(static_cast<double>(frame), frame_duration);
    } else if (!clock.is_placed()) {
        const double frames = stream.frames_before(unit.file_pos);
        const bool is_on_grid = unit.duration <= 0 || FrameClock::is_same_duration(unit.duration, frame_duration);
        // A position of 9.98 frames becomes 10 when the unit's duration is unknown or matches the
        // stream's. With a different duration, 9.98 is kept.
        clock.place(is_on_grid ? std::round(frames) : frames, frame_duration);
    }
    unit.pts = common::truncated(clock.count(unit.duration));
}

bool lacks_index(const input_stream_struct& input) {
    return input.parser.media.index_in_use && input.stream.is_indexable() && !input.stream.index;
}

/// Counts the unit off when a seek has it skipped.
bool is_unwanted(input_stream_struct& input, const au_struct& unit) {
    const stream_struct& stream = input.stream;
    // Lead bytes rule a unit out, and so does having no receiver. A view without outputs still
    // counts as received when it has a base.
    if (unit.lead_bytes > 0 || (input.outputs.empty() && !input.views.base)) return true;
    if (input.parser.uses_index() && stream.is_video() && unit.file_pos < stream.extent.first_position) return true;
    // With nothing left to skip, a unit is still unwanted if its stream lacks an index that it
    // should have. PES output is exempt.
    if (input.skip_count == 0) return !input.pes_output && lacks_index(input);
    // Only units that pass the tests above are counted. A count of 2 drops the next two of them
    // and lets the third through.
    --input.skip_count;
    return true;
}

// Compares the front units of the direct streams by pts, which interleaves the streams in time. On
// a tie the stream that comes first in the list wins. Views tied to a base are left out.
input_stream_struct* find_earliest_direct_stream(const parser_struct& parser) {
    input_stream_struct* earliest = nullptr;
    for (const auto& input : parser.streams) {
        if (input->mode != DeliveryMode::push_direct || input->queue.empty() || input->views.base) continue;
        if (!earliest || input->queue.front().pts < earliest->queue.front().pts) earliest = input.get();
    }
    return earliest;
}

bool check_index_state(const parser_struct& parser) {
    const auto is_missing = [](const auto& input) { return lacks_index(*input); };
    return !parser.media.index_in_use || std::ranges::none_of(parser.streams, is_missing) ||
           parser.host.refuse("Invalid index state");
}

std::optional<payload_info_ex_struct> pull_unit(input_stream_struct& input) {
    parser_struct& parser = input.parser;
    if (parser.reader.is_asleep()) return std::nullopt;
    // The units of a view that is combined with its base are the base's to deliver.
    const auto has_unit = [&] { return !input.queue.empty() && !input.views.base; };
    // An error does not matter if a unit was queued before it; that unit is still delivered.
    if (parser.run_until(has_unit) == Step::error && !has_unit()) return std::nullopt;
    // Running dry without an error is a successful pull, whose record says end of stream.
    if (!has_unit()) return payload_info_ex_struct{.payload = {.end_of_stream = 1}};

    const au_struct unit = input.queue.take_front();
    std::optional<payload_info_ex_struct> record = fetch_record(input, unit);
    // Kept for a later KV_INFO_TIMING request, which reads it without parsing. Unparsed streams
    // get a duration of 0.
    if (record)
        input.pulled_timing = timing_of(record->payload, input.unparsed ? 0 : input.stream.get_au_duration(unit.flags));
    return record;
}

}  // namespace

void deliver_access_unit(input_stream_struct& input, const au_struct& published) {
    // Times are set on a copy. Discarding and PES output use the unit as it was published.
    au_struct unit = published;
    const bool is_indexed = input.parser.uses_index() && input.stream.index;
    // Frames that are not delivered count all the same.
    if (!is_indexed && published.lead_bytes == 0) estimate_es_pts(input, unit);
    // Follows the time estimate on purpose, since a skipped frame must still advance the audio
    // frame clock.
    if (input.parser.failed() || is_unwanted(input, published)) return input.discard(published);
    if (input.pes_output) return push_or_queue(input, published);

    if (is_indexed) unit.pts = input.stream.index->time_of(unit, input.parser.navigator.cell_start_time());

    if (input.views.base || !input.views.dependents.empty()) return deliver_mvc_access_unit(input, unit);
    push_or_queue(input, unit);
}

void estimate_es_pts(input_stream_struct& input, au_struct& unit) {
    if (!input.parser.media.is_elementary()) return;
    if (input.stream.is_video()) estimate_es_video_pts(unit);
    if (input.stream.is_audio()) estimate_es_audio_pts(input, unit);
}

bool push_unit(input_stream_struct& input, const au_struct& unit, Bytes bytes) {
    const size_t size = bytes.size();
    // All outputs get the bytes before the unit's record is sent. The first failed write stops the
    // loop, and outputs after it get nothing.
    for (int index = 0; bufstream * output : input.outputs) {
        if (!common::write_bytes(*output, bytes)) {
            input.parser.fail("Unable to send %d bytes to the stream bufstream %d", common::message_size(size), index);
            return false;
        }
        ++index;
    }
    payload_info_ex_struct record = fill_au_info(input, unit, size);
    return send_au_info(input, record, unit);
}

void deliver_combined_views(input_stream_struct& base) {
    // Each base unit already queued has its partner in the dependent's queue, so the next one
    // needs one more there. With 2 queued in the base, a dependent must hold 3.
    const auto has_next = [&](const input_stream_struct* dependent) {
        return dependent->queue.size() > base.queue.size();
    };
    // Without dependents the condition always holds, so removing the last view releases everything
    // that was waiting.
    while (!base.views.waiting.empty() && !base.parser.failed() && std::ranges::all_of(base.views.dependents, has_next))
        push_or_queue(base, base.views.waiting.take_front());
}

// True means that a unit was taken, even if fetching it failed. Callers must ask parser.failed()
// as well.
bool deliver_queued_au(parser_struct& parser) {
    input_stream_struct* input = find_earliest_direct_stream(parser);
    if (!input) return false;
    const au_struct unit = input->queue.take_front();
    if (std::optional<payload_info_ex_struct> record = fetch_record(*input, unit)) send_au_info(*input, *record, unit);
    return true;
}

int32_t push_step(parser_struct& parser) {
    if (!parser.check_awake() || parser.failed()) return kPushFailed;
    if (!parser.ended() && !check_index_state(parser)) return kPushFailed;
    // One step can queue several units. They go out one per call, before more input is read.
    if (deliver_queued_au(parser)) return parser.failed() ? kPushFailed : 1;

    // Progress is the distance moved in this step, kept between 1 and INT32_MAX: 1000 to 5000
    // gives 4000, and a jump back from 5000 to 200 gives 1.
    const int64_t start = parser.reader.position();
    const Step result = parser.step();
    const bool has_delivered = result != Step::error && deliver_queued_au(parser);
    if (parser.failed()) return kPushFailed;
    // A jump to another cell of a DVD can lead far, or back.
    if (result == Step::done)
        return static_cast<int32_t>(std::clamp<int64_t>(parser.reader.position() - start, 1, INT32_MAX));
    // The input is used up, but a unit came out. A 1 makes the host call again for any others
    // still queued.
    if (has_delivered) return 1;
    return parser.media.files.growing ? kPushAwaitsGrowth : kPushEnded;
}

int32_t pull_info_hook(bufstream* output, uint64_t /*offset*/, uint32_t id, void* record, uint32_t size) {
    if (!output || !record) return kPullFailed;
    input_stream_struct& input = *static_cast<input_stream_struct*>(output->hook_context);
    // The size must match the id exactly, here and below, because it decides how much is copied
    // into the host's record.
    if (id == KV_INFO_TIMING && size == sizeof(timing_info_struct)) {
        std::memcpy(record, &input.pulled_timing, size);
        return kPulled;
    }
    const bool asks_for_unit = (id == KV_INFO_PAYLOAD && size == sizeof(payload_info_struct)) ||
                               (id == KV_INFO_PAYLOAD_EX && size == sizeof(payload_info_ex_struct));
    if (!asks_for_unit) return kPullFailed;
    return common::guarded(input.parser.host, kPullFailed, [&] {
        const std::optional<payload_info_ex_struct> pulled = pull_unit(input);
        if (!pulled) return kPullFailed;
        // Copies only as much as was asked for. A KV_INFO_PAYLOAD request gets the front part of
        // the larger record, so payload must stay its first member.
        std::memcpy(record, &*pulled, size);
        return kPulled;
    });
}

}  // namespace engine
