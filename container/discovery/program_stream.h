// Finds the streams of an MPEG-1 system stream or an MPEG-2 program stream.
#pragma once

#include <optional>
#include <vector>

#include "container/discovery/descriptors.h"
#include "container/discovery/scan.h"

namespace container {

/// Whether the start code of a pack lies at `start`.
bool starts_with_pack(Reader& reader, int64_t start);
/// The position of the first pack header from `start` on.
std::optional<int64_t> scan_for_pack(Reader& reader, int64_t start, int64_t limit);

struct ProgramStreamMap {
    struct Entry {
        common::StreamType stream_type;
        uint8_t stream_id;
        DescriptorLoop descriptors;
    };

    DescriptorLoop descriptors;
    std::vector<Entry> entries;
};

struct MapSearch {
    /// It has at least one entry. Only an MPEG-2 program stream has a map.
    std::optional<ProgramStreamMap> map;
    /// The search of an MPEG-2 program stream went on until the data ended, or up to the limit.
    bool exhausted = false;
};

/// Looks from the pack at `start` on for the fullest map, until a map is as full as the fullest before it.
MapSearch parse_psm(Reader& reader, int64_t start, int64_t limit);

/// A map does not name substreams. This gives up to `count` ids of the eight that begin at `first`, in the order of
/// their first packets, as far as no other substream comes between them.
std::vector<uint8_t> find_audio_substreams(Reader& reader, uint8_t first, size_t count, int64_t limit);

struct PackScanOptions {
    int64_t limit = 0;
    uint32_t stream_mask = 0;
    /// The file's name says that it is a VOB.
    bool is_vob = false;
    /// Private stream 2 counts as a stream only once the input is known to be a VOB.
    bool private_stream_2_needs_vob = false;
};

struct PackScan {
    common::SystemType system_type = common::SystemType::program_stream;
    bool is_vob = false;
    /// Private stream 2, and private stream 1 when it has no DVD substreams, are one stream each, of class `other`.
    std::vector<FoundStream> streams;
};

/// Finds the streams by their packets, from the start of the input on.
PackScan scan_program_stream(Reader& reader, const PackScanOptions& options);

}  // namespace container
