// The life of an instance, and what it tells about its input.
#include "engine/api/instance.h"

#include "container/input/file_name.h"
#include "engine/open/open_input.h"

using namespace engine;

// Returns the instance to having no input. Streaming, parsers and index are dropped before the
// media is replaced with an empty one on the same host. The setup is left alone, so another file
// can be opened afterwards. It also clears up after an open that failed half way.
void mp2dmux_instance_t::close() {
    streaming.reset();
    for (ParserPtr& parser : parsers) parser.reset();
    indexer.free_index();
    media = Media(host);
    is_open = false;
}

// Reports a bad number itself, so a caller has only to test for null.
parser_struct* mp2dmux_instance_t::check_parser_number(int32_t number) const {
    parser_struct* parser = parser_at(number);
    if (!parser) host.error("Invalid parser number");
    return parser;
}

namespace {

// Null and empty names are refused before the length is taken, which would read through a null
// pointer. The length counts characters of the given width, not bytes, and a name of exactly the
// maximum length passes.
template <typename Char>
bool check_name(const common::Host& host, const Char* name) {
    if (!name || name[0] == 0) return host.refuse("Invalid filename parameter");
    return std::char_traits<Char>::length(name) <= container::kMaxNameLength ||
           host.refuse("Unable to handle filename length");
}

// The common path of both open functions. A call made while a file is open fails and leaves that
// file as it is, whereas an attempt that starts and fails ends in close().
template <typename Char>
int32_t open_named(Instance* instance, bufstream* index, const Char* name) {
    if (!instance || !instance->check_not_streaming() || !check_name(instance->host, name)) return kFailure;
    if (instance->is_open) {
        instance->host.error("A file is already open");
        return kFailure;
    }
    const OpenResult result = common::guarded(instance->host, OpenResult::failed, [&] {
        return open_input(instance->setup, instance->media, instance->indexer, name, index);
    });
    instance->is_open = result == OpenResult::opened;
    // Any result but `opened` may leave media or index partly filled, so they are cleared. The
    // result itself is still returned, so the caller sees which one it was.
    if (!instance->is_open) instance->close();
    return static_cast<int32_t>(result);
}

// Reports the reason itself and returns null, either for a missing input or for a number out of
// range.
const program_struct* check_program(const Instance& instance, int32_t index) {
    if (!instance.check_has_input()) return nullptr;
    const program_struct* program = instance.media.program_at(index);
    if (!program)
        instance.host.error("Invalid program number %d, range is 0 .. %d", index,
                            common::message_size(instance.media.programs.size()));
    return program;
}

}  // namespace

mp2dmux_instance_t* mp2DemuxNew(const demux_callbacks_struct* callbacks,
                                const mp2dmux_aux_callbacks_struct* aux_callbacks, const mp2dmux_settings* settings) {
    Setup setup{.host = common::Host(callbacks)};
    // Copied, so the caller's record need not outlive this call. Without one the defaults of the
    // setup stay.
    if (aux_callbacks) setup.aux = *aux_callbacks;
    common::HostPtr<Instance> instance = setup.host.try_make<Instance>(setup);
    // The settings are adopted by the instance's own setup, once it exists. If that fails, the
    // smart pointer destroys the instance on return and the caller gets null.
    return instance && instance->setup.adopt(settings) ? instance.release() : nullptr;
}

void mp2DemuxFree(mp2dmux_instance_t* instance) {
    // The instance was made in the memory of its host, so the host's deleter has to free it, not
    // plain delete.
    if (instance) instance->host.deleter()(instance);
}

int32_t mp2DemuxOpen(mp2dmux_instance_t* instance, bufstream* index, const char* name) {
    return open_named(instance, index, name);
}

int32_t mp2DemuxOpenW(mp2dmux_instance_t* instance, bufstream* index, const uint16_t* name) {
    // The C interface passes UTF-16 units as uint16_t. char16_t has the same size, and it selects
    // the wide form of the templates.
    return open_named(instance, index, reinterpret_cast<const char16_t*>(name));
}

void mp2DemuxClose(mp2dmux_instance_t* instance) {
    // Closing a file takes the same way as ending a stream without abort.
    mp2DemuxStreamModeDone(instance, /*abort=*/0);
}

int32_t mp2DemuxGetFileInfo(mp2dmux_instance_t* instance, mp2dmux_file_info_struct* info) {
    return status(instance, [&] {
        if (!info) return instance->host.refuse("Invalid file_info_struct paramater");
        if (!instance->check_has_input()) return false;
        *info = instance->media.describe();
        return true;
    });
}

int32_t mp2DemuxGetProgramInfo(mp2dmux_instance_t* instance, mp2dmux_program_info_struct* info, int32_t program) {
    return status(instance, [&] {
        if (!info) return instance->host.refuse("Invalid paramater");
        // A bad program number has been reported by the time this returns null, so no message is
        // added below, and `info` is left untouched.
        const program_struct* found = check_program(*instance, program);
        if (found) *info = found->describe();
        return found != nullptr;
    });
}

int32_t mp2DemuxGetStreamFormat(mp2dmux_instance_t* instance, mp2dmux_stream_format_struct* format, int32_t program,
                                int32_t stream) {
    return status(instance, [&] {
        if (!format) return instance->host.refuse("Invalid paramater");
        // The program is tested before the stream, because its own stream count goes into the
        // message for a bad stream number.
        const program_struct* owner = check_program(*instance, program);
        if (!owner) return false;
        const stream_struct* found = instance->media.stream_at(program, stream);
        if (!found)
            return instance->host.refuse("Invalid stream number %d, range is 0 .. %d", stream,
                                         common::message_size(owner->streams.size()));
        *format = found->describe();
        return true;
    });
}
