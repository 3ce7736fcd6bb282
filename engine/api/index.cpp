// The functions on the index.
#include "engine/api/instance.h"
#include "engine/index/write_index.h"

using namespace engine;

int32_t mp2DemuxCreateIndex(mp2dmux_instance_t* instance) {
    // The index is built only when the open test passes, since && stops at the first failure.
    return status(instance, [&] { return instance->check_open() && instance->indexer.build_index(); });
}

// Gives 0 alike for a null instance, no open input, a stream that is not found and a stream
// without an index, so 0 alone does not tell a caller which it was.
int32_t mp2DemuxGetIndexCount(mp2dmux_instance_t* instance, int32_t program, int32_t stream) {
    if (!instance || !instance->check_open()) return 0;
    const stream_struct* found = instance->media.check_stream(instance->host, program, stream).stream;
    return found && found->index ? static_cast<int32_t>(found->index->entries.size()) : 0;
}

int32_t mp2DemuxGetIndexEntry(mp2dmux_instance_t* instance, int32_t program, int32_t stream, index_entry_struct* entry,
                              uint32_t number) {
    return status(instance, [&] {
        if (!instance->check_open()) return false;
        if (!entry) return instance->host.refuse("Invalid parameter");
        const stream_struct* found = instance->media.check_stream(instance->host, program, stream).stream;
        // A stream that is not found ends the call here, so the entry is looked up only in a
        // stream that exists.
        return found && get_index_entry(instance->host, *found, *entry, number);
    });
}

// Needs no open input, and drops the index alone: the media and the parsers stay as they are.
void mp2DemuxFreeIndex(mp2dmux_instance_t* instance) {
    if (instance) instance->indexer.free_index();
}

int32_t mp2DemuxSaveIndex(mp2dmux_instance_t* instance, bufstream* idx_bs) {
    return status(instance, [&] {
        // Streaming is ruled out before the other tests, and the first test that fails ends the
        // call, so nothing is written to `idx_bs` until all have passed.
        if (!instance->check_not_streaming()) return false;
        if (!idx_bs) return instance->host.refuse("Invalid idx_bs parameter");
        return instance->check_open() && write_index(instance->host, instance->media, *idx_bs);
    });
}
