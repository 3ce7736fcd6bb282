/*
 * Drives one reading of the input: it picks the container loop for the system type, steps it, and
 * keeps the end and failure states that decide whether another step runs. The loop feeds the
 * streams, whose units come back through `on_unit`. At the end of the data the streams are flushed
 * once. A seek clears these states together with the loop and the streams, then moves the
 * navigator and the reader.
 */
#include "engine/demux/parser.h"

#include "engine/demux/delivery.h"

namespace engine {

parser_struct::parser_struct(const Setup& host_setup, Media& input, const mp2dmux_parser_settings& parser_settings,
                             container::Reader source)
    : setup(host_setup),
      host(host_setup.host),
      media(input),
      settings(parser_settings),
      reader(std::move(source)),
      streams(host),
      psi_callbacks(host),
      frame_buffer(host, settings),
      on_unit(deliver_access_unit) {}

void parser_struct::set_split_functions() {
    switch (media.system_type) {
        case SystemType::elementary: loop_ = media.prefixed_ac3 ? split_ac3_es(*this) : split_raw_es(*this); break;
        case SystemType::mpeg1_system: loop_ = split_mpeg1_system(*this); break;
        case SystemType::program_stream: loop_ = split_program_stream(*this); break;
        case SystemType::transport_stream: loop_ = split_transport_stream(*this); break;
        case SystemType::pva: loop_ = split_pva(*this); break;
    }
}

Step parser_struct::step() {
    if (!failed_ && !ended_) {
        const Step result = failing_on_exception([&] { return loop_->step(); });
        if (result == Step::error) fail();
        if (result == Step::end_of_data) {
            // The end is noted before the flush, so that the loop is not stepped again even if the
            // flush throws.
            ended_ = true;
            flush_streams_at_eof();
        }
    }
    // Checked after the flush, because delivering the last units can fail the parser too. A
    // failure then outweighs the end.
    if (failed_) return Step::error;
    return ended_ ? Step::end_of_data : Step::done;
}

void parser_struct::follow_angle(const program_struct& title, size_t wanted) {
    angle = wanted;
    if (navigator.cells() == &title.angles[angle]) return;
    navigator.follow(&title.angles[angle]);
    // A parser that has not moved yet starts with the first cell, wherever that lies.
    if (reader.position() > 0) navigator.reset(reader.position());
}

bool parser_struct::seek_position(int64_t position) {
    reset_parse_state();
    navigator.reset(position, near_cell);
    // Fetching a byte makes the reader try the new place now, so that a read failure shows in this
    // call's result and not at a later step.
    if (reader.seek(position)) failing_on_exception([&] { reader.peek(1); });
    failed_ = reader.failed();
    return !failed_;
}

void parser_struct::reset_parse_state() {
    failed_ = ended_ = flushed_ = false;
    // There is no loop before `set_split_functions`.
    if (loop_) loop_->reset();
    for (const auto& input : streams) input->reset();
}

void parser_struct::flush_streams_at_eof() {
    // The order matters: while more input may follow, `flushed_` stays false, so that the real end
    // can still flush.
    if (reader.more_may_follow() || std::exchange(flushed_, true)) return;
    for (const auto& input : streams)
        if (!input->unparsed) failing_on_exception([&] { input->manager.Flush(); });
}

int64_t parser_struct::on_time_line(int64_t pts, int64_t position) const {
    // A negative time stamp means none, and adding an offset could make it look like a real one.
    if (pts < 0) return kNoTime;
    // In a list the offset depends on the file that holds the position. Otherwise it is the
    // navigator's: 90000 with an offset of 45000 gives 135000.
    return pts + (media.kind == InputKind::mzl ? media.files.time_offset_at(position) : navigator.time_offset());
}

ParserPtr init_parser(const Setup& setup, Media& media, const mp2dmux_parser_settings& settings) {
    const size_t buffer_size = container::file_buffer_size(settings.file_buffer_size, media.kind == InputKind::ifo);
    ParserPtr parser = setup.host.make<parser_struct>("Unable to allocate %d bytes for parser", setup, media, settings,
                                                      setup.make_reader(media.files, buffer_size));
    if (!parser->reader.open()) return nullptr;
    // The loop is given a reference to the parser, so it is made only once the parser is at its
    // final address.
    parser->set_split_functions();
    return parser;
}

}  // namespace engine
