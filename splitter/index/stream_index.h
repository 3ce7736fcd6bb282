/*
 * Keeps index entries in the order they are added and hands out copies of them by number. Growing
 * the list moves only the pointers to the chunks.
 */
#pragma once

#include <array>

#include "common/host_memory.h"
#include "kv_demux/types.h"

namespace splitter {

constexpr const char* kNoIndexMessage = "Unable to allocate memory for an index";

/// The PES starts of one stream. They are kept in chunks, so that none is ever moved.
class StreamIndex {
public:
    explicit StreamIndex(const common::Host& host) : host_(host), chunks_({host, kNoIndexMessage}) {}

    uint32_t count() const { return count_; }
    // `number` must be below count(), which is not checked here. Number 9001 is slot 1 of chunk 1.
    index_entry_struct get_index_entry(uint32_t number) const {
        return (*chunks_[number / kChunkSize])[number % kChunkSize];
    }

    void add_index_entry(const index_entry_struct& entry) {
        // True for the first entry as well, so back() below has a chunk. Entry 8999 fills chunk 0,
        // and entry 9000 opens chunk 1.
        if (count_ % kChunkSize == 0)
            chunks_.push_back(host_.make<Chunk>("Unable to allocate additional memory for an index array"));
        (*chunks_.back())[count_++ % kChunkSize] = entry;
    }

private:
    static constexpr size_t kChunkSize = 9000;
    using Chunk = std::array<index_entry_struct, kChunkSize>;

    const common::Host& host_;
    common::HostVector<common::HostPtr<Chunk>> chunks_;
    uint32_t count_ = 0;
};

}  // namespace splitter
