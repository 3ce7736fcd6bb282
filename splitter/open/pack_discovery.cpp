/*
 * Finds the streams of a program stream. If there is a program stream map, its entries become the
 * program, and the packets are searched only for the audio substream ids that a map lacks.
 * Otherwise the packs are scanned, and add_scanned_program makes a program of what turned up. That
 * function also serves transport streams without tables.
 */
#include <algorithm>

#include "container/discovery/program_stream.h"
#include "splitter/open/classification.h"
#include "splitter/open/discovery.h"

namespace splitter {
namespace {

using container::kPrivateStream2;
using container::Reader;

bool is_ac3(const stream_struct& stream) {
    return common::is_one_of(stream.kind, StreamKind::ac3, StreamKind::eac3);
}

// Unknown kinds are let in, because a map's type and descriptors may not identify LPCM. An id
// found in the packets then settles the kind.
bool may_be_lpcm(const stream_struct& stream) {
    return common::is_one_of(stream.kind, StreamKind::unknown, StreamKind::lpcm);
}

/// A map does not name substreams. Those of AC-3, or else those of LPCM, are given out in the order of their packets.
void assign_substreams(Media& media, const program_struct& program, Reader& reader) {
    const auto& all = program.streams;
    const bool has_ac3 = std::any_of(all.begin(), all.end(), [](const auto& stream) { return is_ac3(*stream); });
    std::vector<stream_struct*> streams;
    for (const auto& stream : all)
        if (stream->stream_id == container::kPrivateStream1 && (has_ac3 ? is_ac3(*stream) : may_be_lpcm(*stream)))
            streams.push_back(stream.get());

    const uint8_t first = has_ac3 ? container::kFirstAc3Substream : container::kFirstLpcmSubstream;
    // This search is given no limit, unlike the one for the map, and asks for as many ids as there
    // are candidates. Fewer may come back: with three streams and two ids, the first two in map
    // order get them, and the third keeps its kind and substream id. More must not come back, as
    // the ids index the candidates directly.
    const auto ids = container::find_audio_substreams(reader, first, streams.size(), container::kNoLimit);
    for (size_t index = 0; index < ids.size(); ++index) {
        streams[index]->substream_id = ids[index];
        if (!has_ac3) streams[index]->kind = StreamKind::lpcm;
        // A single substream found is enough to treat the input as a VOB.
        media.is_vob = true;
    }
}

program_struct& add_mapped_program(const common::Host& host, Media& media, const container::ProgramStreamMap& map) {
    constexpr const char* kNoDescriptorsMessage = "Unable to allocate %d bytes for a descriptor buffer";
    program_struct& program = media.add_program();
    program.descriptors = {host, map.descriptors, kNoDescriptorsMessage};
    for (const container::ProgramStreamMap::Entry& entry : map.entries)
        program.add_stream({.kind = classify_psm_stream(entry.stream_type, entry.descriptors),
                            .stream_type = entry.stream_type,
                            .stream_id = entry.stream_id,
                            .descriptors = {host, entry.descriptors, kNoDescriptorsMessage}});
    return program;
}

void add_navigation_streams(program_struct& program) {
    using container::NavKind;
    // One private stream 2 in the scan becomes two streams, PCI and DSI. They share the stream id,
    // so only the substream id, which is the value of the NavKind, tells them apart.
    for (const NavKind nav : {NavKind::pci, NavKind::dsi})
        program.add_stream({.kind = nav == NavKind::pci ? StreamKind::dvd_pci : StreamKind::dvd_dsi,
                            .stream_id = kPrivateStream2,
                            .substream_id = static_cast<uint8_t>(nav)});
}

}  // namespace

void add_scanned_program(Media& media, const std::vector<container::FoundStream>& streams) {
    // Checked before add_program, which would otherwise leave a program without streams.
    if (streams.empty()) return;
    program_struct& program = media.add_program();
    for (const container::FoundStream& found : streams) {
        if (found.stream_id == kPrivateStream2) {
            add_navigation_streams(program);
        } else {
            program.add_stream({.kind = kind_of(found.stream_class),
                                .stream_type = found.stream_type,
                                .pid = found.pid,
                                .stream_id = found.stream_id,
                                .substream_id = found.substream_id,
                                .pes_scrambling = found.pes_scrambling,
                                .ts_scrambling = found.ts_scrambling});
        }
    }
}

void scan_program_stream(const common::Host& host, Media& media, Reader& reader, int64_t start,
                         const DetectionOptions& options) {
    // A map ends the search here: the pack scan is skipped, and with it the filter of the stream
    // mask. In that case is_vob keeps its earlier value unless a substream is assigned.
    if (const auto map = container::parse_psm(reader, start, options.limit).map) {
        media.system_type = common::SystemType::program_stream;
        return assign_substreams(media, add_mapped_program(host, media, *map), reader);
    }
    const container::PackScan scan = container::scan_program_stream(
        reader, {options.limit, options.stream_mask, media.is_vob, /*private_stream_2_needs_vob=*/true});
    media.system_type = scan.system_type;
    // The scan was given the old value as a hint, and its own verdict replaces it.
    media.is_vob = scan.is_vob;
    add_scanned_program(media, scan.streams);
}

}  // namespace splitter
