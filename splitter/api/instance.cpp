/*
 * Carries out the calls made on one splitter: creating and finding parsers, taking over a new file
 * size, starting a streaming session and closing. new_parser puts a parser into a free slot and
 * returns its number, which find_parser turns back into the parser. sm_init sets up streaming
 * instead, and from then on sm_input_info_hook passes the input's payload records to the Streaming
 * object.
 */
#include "splitter/api/instance.h"

#include <algorithm>

using splitter::parser_struct;

namespace {

// Returns 0 to accept and -1 to refuse. Records other than KV_INFO_PAYLOAD are accepted and
// ignored, but only during a session that has not failed. A null record never reaches sm_announce.
int32_t sm_input_info_hook(bufstream* input, uint64_t, uint32_t id, void* record, uint32_t) {
    const auto& instance = *static_cast<mpgdmux_instance_t*>(input->hook_context);
    if (!instance.streaming || instance.streaming->has_failed()) return -1;
    if (id != KV_INFO_PAYLOAD) return 0;
    const auto announce = [&] { return record && instance.streaming->sm_announce(record); };
    return common::guarded(instance.host, false, announce) ? 0 : -1;
}

}  // namespace

// Numbers count from 1, so number 64 is parsers[63]. An empty slot gives the same error as a
// number out of range.
parser_struct* mpgdmux_instance_t::find_parser(int32_t number) const {
    if (!check_not_streaming() || !check_open()) return nullptr;
    parser_struct* parser = number >= 1 && number <= kMaxParsers ? parsers[number - 1].get() : nullptr;
    if (!parser) host.error("Invalid parser number");
    return parser;
}

// Both indices count from 0, unlike parser numbers. media must be set, as it is dereferenced
// without a test, and it keeps ownership of the stream.
splitter::stream_struct* mpgdmux_instance_t::find_stream(int32_t program, int32_t stream) const {
    const auto program_count = static_cast<int32_t>(media->programs.size());
    if (program < 0 || program >= program_count) {
        host.error("Invalid program number, range is 0 .. %d", program_count);
        return nullptr;
    }
    const auto& streams = media->programs[program]->streams;
    const auto stream_count = static_cast<int32_t>(streams.size());
    if (stream < 0 || stream >= stream_count) {
        host.error("Invalid stream number, range is 0 .. %d", stream_count);
        return nullptr;
    }
    return streams[stream].get();
}

int32_t mpgdmux_instance_t::new_parser(const mpgdmux_parser_settings& parser_settings) {
    const auto slot = std::find(parsers.begin(), parsers.end(), nullptr);
    if (slot == parsers.end()) {
        host.error("The maximum (%d) number or parsers have been created", kMaxParsers);
        return 0;
    }
    const size_t buffer_size = container::file_buffer_size(parser_settings.buffer_size, media->is_dvd_title());
    auto parser = host.make<parser_struct>(splitter::kNoParserMessage, host, *media,
                                           access.make_reader(media->files, buffer_size), parser_settings);
    // The slot is filled only once open has succeeded, so a parser that fails is destroyed here
    // and its number stays free.
    if (!parser->open()) return 0;
    *slot = std::move(parser);
    return static_cast<int32_t>(slot - parsers.begin()) + 1;
}

bool mpgdmux_instance_t::update_file_size(parser_struct& parser, int64_t size) {
    container::FileList& files = media->files;
    // A position that lies in none of the files counts as being in the last one.
    const size_t index = files.find(parser.reader().position()).value_or(files.count() - 1);
    // The caller's size is used only for input sized by the host, and is otherwise overwritten.
    // size_of would not do for both, as it gives such input the fixed external_file_size.
    if (access.is_sized_by_host()) {
        if (size <= 0) return host.refuse("Invalid 0 file size");
    } else {
        const std::optional<int64_t> present_size = access.size_of(files[index].name.view());
        if (!present_size) return host.refuse("Unable to get the size of the input file");
        size = *present_size;
    }
    files.resize(index, size);
    media->set_data_bounds(files.data_start, files.total_size());
    return true;
}

bool mpgdmux_instance_t::sm_init(const mpgdmux_sm_init_settings& init_settings) {
    const int32_t type = init_settings.system_stream_type;
    if (!check_not_streaming() || !check_closed()) return false;
    if (type > KV_SYSTEM_PVA) return host.refuse("Invalid system_stream_type setting (%d)", type);
    bufstream& input = *init_settings.input;
    // A negative type is passed on as no type at all. The session exists before the hook is set,
    // so the hook finds it from its first call.
    streaming =
        host.make<splitter::Streaming>(splitter::kNoMemoryMessage, host, input,
                                       type < 0 ? std::nullopt : std::optional(static_cast<common::SystemType>(type)));
    input.hook_context = this;
    input.exchange_info = sm_input_info_hook;
    return true;
}

void mpgdmux_instance_t::close(bool abort) {
    for (auto& parser : parsers) parser.reset();
    media.reset();
    // The local takes over the session and destroys it at the end of this statement, on an abort
    // too.
    if (const auto ending = std::move(streaming); ending && !abort) ending->sm_done();
}
