/*
 * Builds the input streams of a parser and links or unlinks them. add_stream looks the stream up,
 * checks that the new output fits what is already there, attaches the stream if it is new, and
 * then adds the output. A base H.264 stream can bring its MVC views along, tied to it by pointers
 * in both directions. Objects are made and linked before the parser's list takes them, so that a
 * failure on the way leaves the list unchanged. remove_stream undoes the links first and then
 * drops the stream.
 */
#include "engine/demux/attachment.h"

#include "engine/demux/delivery.h"

namespace engine {
namespace {

using InputPtr = common::HostPtr<input_stream_struct>;

// How a new input stream will be used. The defaults suit a dependent view: format from the
// stream's record, no PES output, no scan.
struct StreamUse {
    FormatSource source = FormatSource::stream_record;
    bool pes_output = false;
    bool is_scan = false;
};

// Makes the object but does not put it on the parser. It belongs to the caller until
// parser.streams takes it.
InputPtr create_input_stream(parser_struct& parser, const StreamAddress& address, const StreamUse& use) {
    stream_struct& stream = *address.stream;
    // PES output exists only for program and transport streams. For other input the request is
    // dropped without a report.
    const bool has_pes =
        common::is_one_of(parser.media.system_type, SystemType::program_stream, SystemType::transport_stream);
    // Pushed input may be detected before a stream has shown its format.
    const bool probes = use.source == FormatSource::stream_data || !stream.format_known;
    // When the format is to be found in the data, attaching is deferred and only the format code
    // is passed on. Otherwise the stream's whole format record is used.
    const parser_manager::parser_manager_settings_struct settings{
        .host = &parser.host,
        .es_input = parser.media.is_elementary(),
        .program_index = address.program_index,
        .stream_index = address.stream_index,
        .stream_class = stream.stream_class,
        .stream_type = stream.stream_type,
        .defer_attach = probes,
        .pes_output = use.pes_output && has_pes,
        .describe_only = use.is_scan,
        .format = probes ? init_struct{.format = stream.format_code} : stream.format,
    };
    return common::reporting(parser.host, "Unable to create a parser manager", [&] {
        return parser.host.make<input_stream_struct>("Unable to allocate %d bytes for a stream object", parser, stream,
                                                     settings);
    });
}

/// The first stream of a parser decides which title of a DVD it reads.
void follow_title(parser_struct& parser, int32_t program_index) {
    // Works only while the parser has no streams, so it must be called before the new one is
    // added.
    if (parser.media.kind != InputKind::ifo || !parser.streams.empty()) return;
    const program_struct& title = *parser.media.program_at(program_index);
    // An angle that the title lacks becomes 0. With two angles, 1 is kept and 2 turns into 0.
    parser.follow_angle(title, parser.angle < title.angles.size() ? parser.angle : 0);
}

/// The MVC sub-bitstreams of a program that the parser does not deliver by themselves.
std::vector<InputPtr> create_dependent_views(parser_struct& parser, int32_t program_index) {
    constexpr int32_t kMaxViewIndex = 1024;
    std::vector<InputPtr> views;
    const program_struct& program = *parser.media.program_at(program_index);
    for (int32_t index = 0; index < std::ssize(program.streams); ++index) {
        stream_struct& stream = *program.streams[index];
        // Index 0 is left out, so only views numbered 1 to 1024 qualify.
        if (stream.stream_type != StreamType::mvc || stream.view_index < 1 || stream.view_index > kMaxViewIndex)
            continue;
        // A view that the host added earlier stays on its own and is not tied to this base.
        if (parser.streams.find_input_stream_by_stream(stream)) continue;
        views.push_back(create_input_stream(parser, {&stream, program_index, index}, {}));
    }
    return views;
}

// Sets raw pointers to objects that the InputPtrs own. Moving an InputPtr into the parser's list
// later does not move the object, so the links hold.
void link_views(input_stream_struct& base, const std::vector<InputPtr>& views) {
    std::vector<input_stream_struct*>& dependents = base.views.dependents;
    for (const InputPtr& view : views) {
        view->views.base = &base;
        const auto comes_later = [&](const input_stream_struct* other) {
            return other->stream.view_index > view->stream.view_index;
        };
        // Keeps the dependents in ascending order of view index, whatever their order in the
        // program: 3, 1, 2 becomes 1, 2, 3.
        dependents.insert(std::ranges::find_if(dependents, comes_later), view.get());
    }
}

/// Attaches a stream and the views that go with it: all of them, or none.
input_stream_struct& attach(parser_struct& parser, const StreamAddress& address,
                            const mp2dmux_stream_settings& settings) {
    InputPtr input = create_input_stream(parser, address, {.pes_output = settings.pes_output != 0});
    // Makes room for the first output now, so that add_output cannot fail for want of memory once
    // the stream is on the parser.
    input->outputs.reserve(1);
    std::vector<InputPtr> views;
    // Views are combined only for parsed H.264 without PES output. The input's own pes_output is
    // tested, since create_input_stream may have dropped the request.
    if (settings.mvc_combine != 0 && settings.unparsed == 0 && !input->pes_output &&
        input->stream.stream_type == StreamType::h264) {
        common::reporting(parser.host, "Unable to create a MVC base access unit fifo for input stream", [&] {
            views = create_dependent_views(parser, address.program_index);
            link_views(*input, views);
        });
    }
    // Comes before the title is followed and before the first add, so that a failed allocation
    // changes nothing on the parser.
    parser.streams.reserve(views.size() + 1);
    follow_title(parser, address.program_index);
    for (InputPtr& view : views) parser.streams.add(std::move(view));
    return parser.streams.add(std::move(input));
}

/// A pushed stream takes no pull output: its handler would be sent every unit, and run the parser from inside itself.
bool check_further_output(const input_stream_struct& input, const mp2dmux_stream_settings& settings) {
    bufstream* output = settings.output;
    const common::Host& host = input.parser.host;
    // All outputs of a stream work in the mode that the first one set. A chunk size of 0 marks a
    // direct output, any other a normal one. A stream with no mode yet, such as a dependent view,
    // takes either kind.
    switch (input.mode) {
        case DeliveryMode::pull: return host.refuse("This stream has already been added to this parser in pull mode");
        case DeliveryMode::push_normal:
            return (settings.pull == 0 && output->chunk_size(output) != 0) ||
                   host.refuse("This stream has already been added to this parser in push normal mode");
        case DeliveryMode::push_direct:
            return (settings.pull == 0 && output->chunk_size(output) == 0) ||
                   host.refuse("This stream has already been added to this parser in push direct mode");
        default: return true;
    }
}

// Comparing with the first stream is enough, because each later one had to pass this check.
bool check_title(const parser_struct& parser, int32_t program_index) {
    return parser.media.kind != InputKind::ifo || parser.streams.empty() ||
           parser.streams.front().program_index == program_index ||
           parser.host.refuse("This stream is not from the same DVD title as previously added streams");
}

void add_output(input_stream_struct& input, bufstream* output, bool pull) {
    const bool takes_bytes = output->chunk_size(output) > 0;
    input.outputs.push_back(output);
    // pull_info_hook casts hook_context back to an input_stream_struct, so it must hold exactly
    // this pointer.
    if (pull) {
        output->hook_context = &input;
        output->exchange_info = pull_info_hook;
    }
    if (input.mode != DeliveryMode::none) return;
    // The first output decides: pull if asked for, else a chunk size of 4096 gives push_normal and
    // 0 gives push_direct.
    input.mode = pull ? DeliveryMode::pull : takes_bytes ? DeliveryMode::push_normal : DeliveryMode::push_direct;
}

// Must run while the stream is still on the parser, as it reads the stream's links in both
// directions.
void unlink_views(parser_struct& parser, input_stream_struct& input) {
    for (input_stream_struct* dependent : input.views.dependents) {
        dependent->views.base = nullptr;
        dependent->drop_buffered();
        // A dependent without outputs was there for its base alone and goes with it. One that has
        // outputs stays and delivers by itself.
        if (dependent->outputs.empty()) parser.streams.remove(*dependent);
    }
    if (input_stream_struct* base = input.views.base) {
        std::erase(base->views.dependents, &input);
        // Base units may have been waiting for this view alone. With it off the list they can go
        // out now.
        deliver_combined_views(*base);
    }
}

}  // namespace

bool add_stream(parser_struct& parser, const mp2dmux_stream_settings& settings) {
    if (!settings.output) return parser.host.refuse("Invalid output bufstream field");
    const StreamAddress address = parser.media.check_stream(parser.host, settings.program_index, settings.stream_index);
    if (!address.stream) return false;

    input_stream_struct* input = parser.streams.find_input_stream_by_stream(*address.stream);
    // A stream already on the parser needs a matching output; a new one needs the right DVD title.
    if (input ? !check_further_output(*input, settings) : !check_title(parser, address.program_index)) return false;
    if (!input) input = &attach(parser, address, settings);
    add_output(*input, settings.output, settings.pull != 0);
    // Runs on each add, so the latest request decides for the whole stream, including outputs
    // added before.
    input->set_unparsed(settings.unparsed != 0);
    return true;
}

input_stream_struct* add_scanned_stream(parser_struct& parser, const StreamAddress& address, FormatSource source) {
    if (!check_title(parser, address.program_index)) return nullptr;
    // Made before the title is followed, so a failure here leaves the parser on its old title.
    InputPtr input = create_input_stream(parser, address, {.source = source, .is_scan = true});
    follow_title(parser, address.program_index);
    return &parser.streams.add(std::move(input));
}

bool remove_stream(parser_struct& parser, int32_t program_index, int32_t stream_index) {
    const StreamAddress address = parser.media.check_stream(parser.host, program_index, stream_index);
    if (!address.stream) return false;
    input_stream_struct* input = parser.streams.find_input_stream_by_stream(*address.stream);
    if (!input) return parser.host.refuse("Stream has not been added to the parser");
    // Removal ends the stream's place on the parser, so other streams must have dropped their
    // pointers to it by then.
    unlink_views(parser, *input);
    parser.streams.remove(*input);
    return true;
}

}  // namespace engine
