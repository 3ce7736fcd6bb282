/*
 * Moves through an input and hands the pieces of its streams to their outputs. The loop chosen for
 * the container cuts pieces at the shared cursor, and the courier delivers them. Hosts push with
 * push_step, while a pulled output fetches through pull_info_hook; both go through advance, which
 * holds on to a failure or the end of the data until a reset. All streams of a parser share one
 * position, so pulling one also moves the others on.
 */
#include "splitter/parser.h"

#include <algorithm>
#include <cstring>

namespace splitter {
namespace {

common::HostPtr<SplitLoop> make_loop(const common::Host& host, Cursor& cursor) {
    switch (cursor.media.system_type) {
        case common::SystemType::elementary: return make_elementary_loop(host, cursor);
        case common::SystemType::transport_stream: return make_transport_loop(host, cursor);
        case common::SystemType::pva: return make_pva_loop(host, cursor);
        // Program streams come here, as does every type not named above.
        default: return make_system_loop(host, cursor);
    }
}

}  // namespace

// The loop is made with a reference to cursor_, which must therefore be declared before loop_ and
// stay at its address.
parser_struct::parser_struct(const common::Host& host, const Media& media, container::Reader reader,
                             const mpgdmux_parser_settings& settings)
    : host_(host),
      settings_(settings),
      courier_(host),
      cursor_{media, std::move(reader)},
      loop_(make_loop(host, cursor_)) {
    // The navigator gets a pointer to the media's own cells, so these must not be replaced while
    // the parser is in use.
    if (media.is_dvd_title()) cursor_.navigator.follow(&media.cells);
}

bool parser_struct::open() {
    const Media& media = cursor_.media;
    return reader().open() && (!media.is_dvd_title() || seek_parser(media.cells.front().first_byte) == Step::done);
}

void parser_struct::add_stream(stream_struct& stream, const Output& output) {
    loop_->select(stream);
    stream.output = output;
    if (!output.is_pulled) return;
    // The output keeps a bare pointer to this parser and must not be asked for pieces once the
    // parser is gone.
    output.stream->hook_context = this;
    output.stream->exchange_info = pull_info_hook;
}

void parser_struct::remove_stream(stream_struct& stream) {
    loop_->deselect(stream);
    stream.output = {};
}

// An ordinary piece ends the call, even if it was dropped for want of an output. A navigation
// piece is also reported to its callback, and the loop goes on to the next piece, unless it was
// lent: going on could overwrite the record before the host sees it.
Step parser_struct::split(payload_info_struct* lent) {
    for (;;) {
        Piece piece;
        if (const Step step = loop_->next(piece); step != Step::done) {
            has_failed_ = step == Step::error;
            return step;
        }
        if (!deliver(piece, lent)) return Step::error;
        if (!piece.navigation) return Step::done;
        report_navigation(piece);
        if (lent && lent->data) return Step::done;
    }
}

// Since 0 means the end of the data and -1 a failure, a step that did move on returns at least 1.
// A jump from 5000 back to 2000 gives 1, and one of 3 GiB forward gives INT32_MAX.
int32_t parser_struct::push_step() {
    if (!is_awake()) return -1;
    const int64_t start = reader().position();
    const Step step = advance(nullptr);
    if (step != Step::done) return step == Step::error ? -1 : 0;
    // A DVD's next cell may lie before the last, or gigabytes after it.
    return static_cast<int32_t>(std::clamp<int64_t>(reader().position() - start, 1, INT32_MAX));
}

// A position outside the files is refused and changes nothing. One inside is moved into the data:
// with 1000 bytes and data from 100 to 900, 50 becomes 100, while 950 becomes 900 and reports the
// end.
Step parser_struct::seek_parser(int64_t position) {
    const Media& media = cursor_.media;
    if (!is_awake()) return Step::error;
    if (position < 0 || position >= media.files.total_size()) {
        host_.error("Invalid file position");
        return Step::error;
    }
    position = std::clamp(position, media.files.data_start, media.data_end());
    // Comes before the seek, because it clears the two flags that a seek without data sets again
    // below.
    reset();
    cursor_.navigator.reset(position);
    if (settings_.reread_after_seek != 0) reader().discard_buffer();
    // Peeking at one byte proves that data can really be read there, which a successful seek alone
    // does not.
    if (reader().seek(position) && position < media.data_end() && !reader().peek(1).empty()) return Step::done;
    has_failed_ = reader().failed();
    is_at_end_ = !has_failed_;
    return reader().shortfall();
}

void parser_struct::reset() {
    // The reader does not move, and the position set by stop_after stays in force.
    loop_->reset();
    has_failed_ = is_at_end_ = false;
}

// Answers 0 when a request is served and -1 otherwise. The size must match the record exactly, and
// a stop position of 0 lifts the limit.
int32_t parser_struct::pull_info_hook(bufstream* output, uint64_t, uint32_t id, void* record, uint32_t size) {
    parser_struct& parser = *static_cast<parser_struct*>(output->hook_context);
    if (!record) return -1;
    if (id == KV_INFO_PAYLOAD && size == sizeof(payload_info_struct)) {
        const auto pull = [&] { return parser.pull(*static_cast<payload_info_struct*>(record)); };
        return common::guarded(parser.host_, false, pull) ? 0 : -1;
    }
    if (int64_t stop = 0; id == KV_INFO_STOP_POSITION && size == sizeof stop) {
        // Copied bytewise, so the host's record needs no particular alignment.
        std::memcpy(&stop, record, sizeof stop);
        parser.stop_after(stop != 0 ? stop : container::kNoLimit);
        return 0;
    }
    return -1;
}

inline bool parser_struct::is_awake() const {
    return !cursor_.reader.is_asleep() || host_.refuse("Sleep mode is active");
}

/// The piece of a stream without an output is dropped.
inline bool parser_struct::deliver(const Piece& piece, payload_info_struct* lent) {
    if (!piece.stream || !piece.stream->output.stream) return true;
    const Output& output = piece.stream->output;
    // Without a record to fill, a pulled piece is dropped but still counts as delivered, so
    // splitting goes on.
    if (output.is_pulled) {
        if (lent) *lent = courier_.lend(piece);
        return true;
    }
    const Delivery delivery = courier_.send_downstream(*output.stream, piece);
    // Only refused bytes are remembered as a failure. A refused record makes this step fail, but
    // the next one may carry on.
    has_failed_ = delivery == Delivery::bytes_refused;
    return delivery == Delivery::taken;
}

void parser_struct::report_navigation(const Piece& piece) const {
    const auto callback =
        piece.navigation == container::NavKind::pci ? +settings_.pci_callback : +settings_.dsi_callback;
    if (callback) callback(settings_.nav_context, piece.bytes.data(), static_cast<int32_t>(piece.bytes.size()));
}

/// In a file, unlike in pushed input, the end of the data lasts until the next seek.
Step parser_struct::advance(payload_info_struct* lent) {
    if (has_failed_) return Step::error;
    if (is_at_end_) return Step::end_of_data;
    const Step step = split(lent);
    is_at_end_ = step == Step::end_of_data;
    return step;
}

/// The parser's push outputs are served on the way to the next pulled piece.
bool parser_struct::pull(payload_info_struct& record) {
    if (!is_awake()) return false;
    // The data pointer stays null until a pulled piece is lent, which is what keeps the loop
    // going.
    payload_info_struct lent{};
    Step step = Step::done;
    while (step == Step::done && !lent.data) step = advance(&lent);
    if (step == Step::error) return false;
    // The end of the data counts as success: the host gets a record without data and with
    // end_of_stream set. After an error its record is left untouched.
    lent.end_of_stream = step == Step::end_of_data;
    record = lent;
    return true;
}

}  // namespace splitter
