/*
 * Holds what a parser keeps for each stream it reads, and the list by which the streams are found.
 * Units and formats that a stream's manager finds go through the subscriber to the hooks of the
 * parser. Queued units refer to stored bytes by position, so queues and storage are emptied
 * together, and for combined views in all of them at once. The list owns the streams, and the PID
 * table only points into it.
 */
#include "engine/demux/input_stream.h"

#include "engine/demux/parser.h"

namespace engine {
namespace {

constexpr const char* kNoStreamListMessage = "Unable to create a stream list";

// The callbacks keep the stream's address, so a stream must not move while its manager lives. The
// parser's hooks are looked up at each call, which lets a hook be replaced at any time.
parser_manager::CEventSubscriber subscriber_for(input_stream_struct* input) {
    return {[input](const au_struct& unit) { input->parser.on_unit(*input, unit); },
            [input](const init_struct& format) {
                if (input->parser.on_format) input->parser.on_format(input->stream, format);
            }};
}

void drop_own(input_stream_struct& input) {
    input.queue.clear();
    input.views.waiting.clear();
    input.partial_group.size = 0;
    input.manager.Reset();
}

}  // namespace

input_stream_struct::input_stream_struct(parser_struct& owner, stream_struct& source,
                                         const parser_manager::parser_manager_settings_struct& settings)
    : parser(owner),
      stream(source),
      program_index(settings.program_index),
      pes_output(settings.pes_output),
      max_piece_size((settings.defer_attach || source.is_video() ? 128 : 16) * common::kKiB),
      outputs({owner.host, "Unable to create an bufstream output list for input stream"}),
      transport{.waits_for_unit_start = source.is_pcm()},
      manager(subscriber_for(this), settings) {}

void input_stream_struct::reset() {
    // The whole state is replaced: the continuity counter is unknown again, so the next packet has
    // nothing to be compared with, and PCM waits for a unit start once more.
    transport = {.waits_for_unit_start = stream.is_pcm()};
    skip_count = 0;
    frame_clock.forget();
    drop_own(*this);
}

void input_stream_struct::drop_buffered() {
    // The call may come through any view, so it first goes to the base. Dropping one view alone
    // would pair its later units with the wrong ones of the others.
    input_stream_struct& base = views.base ? *views.base : *this;
    drop_own(base);
    for (input_stream_struct* dependent : base.views.dependents) drop_own(*dependent);
}

void input_stream_struct::set_unparsed(bool wanted) {
    // Stored bytes and units belong to the old way of reading, so a real change drops them.
    // Setting the same value again loses nothing.
    if (std::exchange(unparsed, wanted) != wanted) drop_buffered();
}

InputStreams::InputStreams(const common::Host& host)
    : list_({host, kNoStreamListMessage}), by_pid_({host, kNoStreamListMessage}) {}

void InputStreams::reserve(size_t count) {
    by_pid_.resize(container::kPidCount);
    // Room grows to at least twice the present size, so that adding one by one does not reallocate
    // each time: 3 streams in a list with room for 3, and 1 more wanted, give room for 7.
    if (list_.size() + count > list_.capacity()) list_.reserve(2 * list_.size() + count);
}

input_stream_struct& InputStreams::add(common::HostPtr<input_stream_struct> input) {
    reserve(1);
    // Where streams share a PID, the first one added answers for it.
    if (!by_pid_[input->stream.pid]) by_pid_[input->stream.pid] = input.get();
    return *list_.emplace_back(std::move(input));
}

void InputStreams::remove(const input_stream_struct& input) {
    // The PID is copied first, because erasing the entry destroys `input`.
    const uint16_t pid = input.stream.pid;
    std::erase_if(list_, [&](const auto& entry) { return entry.get() == &input; });
    // The next stream with the same PID takes over the entry, or it becomes null.
    by_pid_[pid] = find([&](const stream_struct& stream) { return stream.pid == pid; });
}

void InputStreams::clear() {
    list_.clear();
    by_pid_.clear();
}

template <typename Matches>
input_stream_struct* InputStreams::find(Matches&& matches) const {
    for (const auto& input : list_)
        if (matches(input->stream)) return input.get();
    return nullptr;
}

input_stream_struct* InputStreams::find_input_stream_by_id(uint8_t stream_id) const {
    return find([&](const stream_struct& stream) { return stream.stream_id == stream_id; });
}

input_stream_struct* InputStreams::find_input_stream_by_substream(uint8_t stream_id, uint8_t substream_id) const {
    return find([&](const stream_struct& stream) {
        return stream.stream_id == stream_id && stream.substream_id == substream_id;
    });
}

input_stream_struct* InputStreams::find_input_stream_by_stream(const stream_struct& stream) const {
    // Identity counts here, not equal contents: the addresses are compared.
    return find([&](const stream_struct& candidate) { return &candidate == &stream; });
}

}  // namespace engine
