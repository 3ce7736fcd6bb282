// The functions for input that is still arriving: streaming mode and growing files.
#include "engine/api/instance.h"
#include "engine/live/growing_file.h"

using namespace engine;

namespace {

// The two answers that sm_input_info_hook gives to the bufstream.
constexpr int32_t kAccepted = 0;
constexpr int32_t kRefused = -1;

// Serves the input bufstream in streaming mode. It finds its instance through hook_context, which
// mp2DemuxStreamModeInit sets along with the handler itself, and it refuses once the parser has
// failed.
int32_t sm_input_info_hook(bufstream* input, uint64_t /*offset*/, uint32_t id, void* record, uint32_t /*size*/) {
    if (!input) return kRefused;
    auto* instance = static_cast<Instance*>(input->hook_context);
    return answer(instance, kRefused, [&] {
        std::optional<Streaming>& streaming = instance->streaming;
        // The bufstream keeps the handler when streaming mode ends.
        if (!streaming || !streaming->reads(*input) || streaming->parser().failed()) return kRefused;
        // An id other than KV_INFO_PAYLOAD is accepted without effect. A payload needs a record,
        // and sm_announce must take it.
        return id != KV_INFO_PAYLOAD || (record && streaming->sm_announce(record)) ? kAccepted : kRefused;
    });
}

/// Null outside streaming mode, which has been reported.
Streaming* check_streaming(Instance& instance) {
    if (instance.streaming) return &*instance.streaming;
    instance.host.error("Not allowed in non streaming mode");
    return nullptr;
}

// The input kind is looked at only after check_file_mode, so it is that of an open file.
bool check_can_grow(const Instance& instance, int64_t size) {
    if (!instance.check_file_mode()) return false;
    if (instance.media.kind == InputKind::ifo) return instance.host.refuse("Not allowed in IFO mode.");
    if (instance.media.kind == InputKind::mzl) return instance.host.refuse("Not allowed in MZL mode.");
    // A size of 0 is refused only with host I/O. Without it, 0 goes on to update_file_size.
    return !instance.setup.has_host_io() || size != 0 || instance.host.refuse("Invalid 0 file size");
}

}  // namespace

int32_t mp2DemuxStreamModeInit(mp2dmux_instance_t* instance, const mp2dmux_sm_init_settings* settings) {
    return status(instance, [&] {
        if (!settings) return instance->host.refuse("Invalid paramater");
        bufstream* input = settings->input;
        if (!input) return instance->host.refuse("Invalid parameter");
        // Both null checks come first, so a refused call leaves the current input open. From here
        // on, an open file or an earlier streaming session is given up.
        instance->close();
        instance->streaming.emplace(instance->setup, instance->media, *settings);
        // The handler casts this pointer back to the instance, so the two fields must be set
        // together.
        input->hook_context = instance;
        input->exchange_info = sm_input_info_hook;
        return true;
    });
}

int32_t mp2DemuxStreamModeAddStream(mp2dmux_instance_t* instance, const mp2dmux_sm_stream_settings* settings) {
    return status(instance, [&] {
        Streaming* streaming = check_streaming(*instance);
        if (!streaming) return false;
        if (!settings) return instance->host.refuse("Invalid paramater");
        if (!settings->output) return instance->host.refuse("Invalid parameter");
        return streaming->sm_add_stream(*settings);
    });
}

int32_t mp2DemuxStreamModeFlush(mp2dmux_instance_t* instance) {
    return status(instance, [&] {
        Streaming* streaming = check_streaming(*instance);
        if (streaming) streaming->sm_flush();
        return streaming != nullptr;
    });
}

// A non-zero abort skips sm_done. Outside streaming mode there is nothing to finish, and the call
// succeeds.
int32_t mp2DemuxStreamModeDone(mp2dmux_instance_t* instance, int32_t abort) {
    const int32_t result =
        status(instance, [&] { return abort != 0 || !instance->streaming || instance->streaming->sm_done(); });
    // The result is taken before this, because sm_done needs the streaming state. The close then
    // follows whatever the result, so a failed finish still ends the session.
    if (instance) instance->close();
    return result;
}

int32_t mp2DemuxUpdateFilesize(mp2dmux_instance_t* instance, int32_t /*unused*/, int64_t size) {
    return status(instance, [&] {
        if (!check_can_grow(*instance, size)) return false;
        const Growth growth = update_file_size(instance->setup, instance->media, instance->indexer, size);
        // Parsers resume only when the growth was taken in. An outcome that is neither that nor a
        // failure counts as success and leaves them as they are.
        for (const ParserPtr& parser : instance->parsers)
            if (parser && growth == Growth::taken_in) parser->resume();
        return growth != Growth::failed;
    });
}
