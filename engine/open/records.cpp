/*
 * Appends program and stream records to a media, with all the work in two helpers; the public
 * functions differ mainly in the message that a failed allocation quotes. The media owns the
 * records, and a program holds plain pointers to its streams, so these must not be used after the
 * media has dropped them.
 */
#include "engine/open/records.h"

#include "engine/open/classification.h"

namespace engine {
namespace {

// The sizes that the messages quote.
constexpr size_t kProgramRecordSize = 136;
// Fixed numbers rather than sizeof, so the messages stay the same when the structures change.
constexpr size_t kStreamRecordSize = 1656;

constexpr const char* kNoRecordMessage = "Unable to allocate %d bytes";
constexpr const char* kNoStreamMessage = "Unable to allocate %d bytes for a stream structure";

// The reference survives later appends, because the list holds pointers and the record itself does
// not move.
program_struct& append_program(const common::Host& host, Media& media, const char* message) {
    return *media.programs.emplace_back(host.make_as<program_struct>(message, kProgramRecordSize));
}

stream_struct& append_stream(const common::Host& host, Media& media, program_struct& program, const char* message) {
    stream_struct& stream = *media.streams.emplace_back(host.make_as<stream_struct>(message, kStreamRecordSize));
    // The order of creation is the order in the program, and a stream's index there is part of its
    // address when it is attached to a parser.
    program.streams.push_back(&stream);
    return stream;
}

}  // namespace

program_struct& create_program(const common::Host& host, Media& media) {
    return append_program(host, media, kNoRecordMessage);
}

stream_struct& create_stream(const common::Host& host, Media& media, program_struct& program) {
    return append_stream(host, media, program, kNoRecordMessage);
}

stream_struct& create_title_stream(const common::Host& host, Media& media, program_struct& title) {
    return append_stream(host, media, title, kNoStreamMessage);
}

stream_struct& create_single_stream(const common::Host& host, Media& media) {
    program_struct& program = append_program(host, media, "Unable to allocate %d bytes for a program structure");
    return append_stream(host, media, program, kNoStreamMessage);
}

// An empty list would still make a program, without streams; scan_program_stream returns before
// the call in that case.
void create_scanned_program(const common::Host& host, Media& media,
                            const std::vector<container::FoundStream>& streams) {
    program_struct& program = create_program(host, media);
    for (const container::FoundStream& found : streams) {
        stream_struct& stream = create_stream(host, media, program);
        stream.stream_class = found.stream_class;
        // The format follows from the class alone.
        stream.format_code = format_of_scanned_stream(found.stream_class);
        stream.stream_type = found.stream_type;
        stream.pid = found.pid;
        stream.stream_id = found.stream_id;
        stream.substream_id = found.substream_id;
        stream.pes_scrambling = found.pes_scrambling;
        stream.ts_scrambling = found.ts_scrambling;
    }
}

}  // namespace engine
