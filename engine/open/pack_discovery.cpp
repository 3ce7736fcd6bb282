/*
 * Builds the one program of a pack-based input, from its stream map if there is one and from a
 * scan of its packets otherwise. A map entry gives a stream id but no substream id, so after the
 * map's streams exist the data is searched for the substreams of private stream 1. The scan finds
 * substream ids by itself, and its streams are copied into records directly.
 */
#include "engine/open/pack_discovery.h"

#include <algorithm>

#include "container/discovery/program_stream.h"
#include "engine/open/classification.h"
#include "engine/open/records.h"

namespace engine {
namespace {

using container::Reader;

constexpr const char* kNoDescriptorsMessage = "Unable to allocate %d bytes for a descriptor buffer";

/// Gives the substream ids from `first` on to the streams of private stream 1 that `wants_id` takes, and returns
/// those that got one.
std::vector<stream_struct*> assign_substreams(Media& media, Reader& reader, uint8_t first, int64_t limit,
                                              bool (*wants_id)(StreamClass)) {
    std::vector<stream_struct*> streams;
    for (const auto& stream : media.streams)
        if (stream->stream_id == container::kPrivateStream1 && wants_id(stream->stream_class))
            streams.push_back(stream.get());

    // Ids are handed out in the order of the media's streams. If three streams want one and two
    // are found, the first two get them, and the third keeps its old id and drops out of the
    // result. No more ids may come back than were asked for, or the resize would add null
    // pointers.
    const std::vector<uint8_t> ids = container::find_audio_substreams(reader, first, streams.size(), limit);
    streams.resize(ids.size());
    for (size_t index = 0; index < ids.size(); ++index) streams[index]->substream_id = ids[index];
    // Finding substreams can only set this flag; finding none leaves an earlier true in place.
    media.is_vob |= !ids.empty();
    return streams;
}

void assign_ac3_substreams(Media& media, Reader& reader) {
    const auto is_ac3 = [](StreamClass kind) { return kind == StreamClass::ac3; };
    assign_substreams(media, reader, container::kFirstAc3Substream, container::kNoLimit, is_ac3);
}

// Streams of class other are candidates too, since the map may not have told what they are. Only
// those that get an id are turned into LPCM; the rest keep their class and format.
void assign_lpcm_substreams(Media& media, Reader& reader, int64_t limit) {
    const auto may_be_lpcm = [](StreamClass kind) { return kind == StreamClass::other || kind == StreamClass::lpcm; };
    for (stream_struct* stream : assign_substreams(media, reader, container::kFirstLpcmSubstream, limit, may_be_lpcm)) {
        stream->stream_class = StreamClass::lpcm;
        stream->format_code = FormatCode::dvd_lpcm;
    }
}

void create_mapped_program(const common::Host& host, Media& media, const container::ProgramStreamMap& map) {
    program_struct& program = create_program(host, media);
    program.descriptors = {host, map.descriptors, kNoDescriptorsMessage};
    for (const container::ProgramStreamMap::Entry& entry : map.entries) {
        stream_struct& stream = create_stream(host, media, program);
        stream.stream_type = entry.stream_type;
        stream.stream_id = entry.stream_id;
        stream.descriptors = {host, entry.descriptors, kNoDescriptorsMessage};
        // Classification is given nothing but the stream, so type, id and descriptors must be
        // filled in before it.
        classify_psm_stream(stream);
    }
}

}  // namespace

bool scan_program_stream(const common::Host& host, Media& media, Reader& reader, int64_t start,
                         const DetectionOptions& options) {
    const container::MapSearch search = container::parse_psm(reader, start, options.scan_size);
    if (search.map) {
        media.system_type = SystemType::program_stream;
        create_mapped_program(host, media, *search.map);
        const auto is_ac3 = [](const auto& stream) { return stream->stream_class == StreamClass::ac3; };
        // One AC-3 stream is enough to skip the LPCM search, even if other private streams stay
        // without an id. The AC-3 search has no limit, whereas the LPCM one stops at the scan
        // size.
        if (std::any_of(media.streams.begin(), media.streams.end(), is_ac3))
            assign_ac3_substreams(media, reader);
        else
            assign_lpcm_substreams(media, reader, options.scan_size);
        return true;
    }
    // Nothing has been added to the media up to here, so giving up leaves no half-made program
    // behind.
    if (search.exhausted && may_grow_into_scan(media, options)) return false;

    // The VOB flag goes into the scan as a hint, and the scan's own verdict replaces it below.
    const container::PackScan scan =
        container::scan_program_stream(reader, {options.scan_size, options.stream_mask, media.is_vob});
    if (scan.streams.empty()) return false;
    media.system_type = scan.system_type;
    media.is_vob = scan.is_vob;
    create_scanned_program(host, media, scan.streams);
    return true;
}

}  // namespace engine
