/*
 * Builds programs and streams from a transport stream's tables, or from a scan of its packets when
 * no program is found there. Listed streams are created first, one per PID, and then probed:
 * packets are handed to the probe of their PID until all probes are closed or the packets run out,
 * and streams left unconfirmed are dropped. A table with one probe per PID links the two steps.
 * The map from PID to program is built last, from the streams that remain.
 */
#include "engine/open/transport_discovery.h"

#include <algorithm>

#include "container/discovery/program_tables.h"
#include "container/discovery/transport_stream.h"
#include "engine/open/classification.h"
#include "engine/open/records.h"

namespace engine {
namespace {

using container::FoundProgram;
using container::kPidCount;
using container::ProgramMap;
using container::TsPacket;

constexpr const char* kNoDescriptorsMessage = "Unable to allocate %d bytes";

/// What is known about one PID, and whether its packets may yet tell more.
struct PidProbe {
    /// Null for a PID that no PMT lists.
    stream_struct* stream = nullptr;
    bool is_open = false;
    bool awaits_pes_header = false;
    /// A stream is dropped unless its packets, or the lack of a need for them, confirm it.
    bool is_confirmed = false;

    // Called only while the probe is open, which takes a listed stream, so the stream is not null
    // here.
    void take(const TsPacket& packet) {
        const common::Bytes payload = packet.payload();
        const uint8_t scrambling = packet.transport_scrambling_control();
        // Such a packet leaves the probe open, as a later one may still tell the scrambling.
        if (payload.empty()) {
            // A packet that only carries the clock is never scrambled, whatever the rest of its stream is.
            is_confirmed = true;
        } else if (!awaits_pes_header || !packet.payload_unit_start_indicator()) {
            stream->ts_scrambling = scrambling;
            close();
        } else if (scrambling != 0) {
            // A scrambled PES header cannot be read. The stream is kept, and the probe stays open
            // for a clear header.
            stream->ts_scrambling = scrambling;
            is_confirmed = true;
        } else if (common::has_start_code_prefix(payload)) {
            take_pes_header(payload);
            close();
        }
    }

private:
    void take_pes_header(common::Bytes header) const {
        // A start code cut off by the end of the payload leaves the stream id as it was; the probe
        // closes all the same.
        if (header.size() < common::kStartCodeSize) return;
        stream->stream_id = container::stream_id_of(header);
        if (container::has_pes_header_extension(stream->stream_id))
            stream->pes_scrambling = container::pes_scrambling_of(header);
    }

    void close() {
        is_open = false;
        is_confirmed = true;
    }
};

using PidProbes = std::vector<PidProbe>;

/// ISO/IEC 13818-1 2.6.6. It is -1 when the stream has no hierarchy descriptor.
int32_t hierarchy_layer_index(const stream_struct& stream) {
    constexpr size_t kHierarchySize = 4;
    for (const container::Descriptor& descriptor : container::descriptors_of(stream.descriptors.bytes()))
        if (descriptor.tag == container::DescriptorTag::hierarchy && descriptor.body.size() >= kHierarchySize)
            return descriptor.body[1] & 0x3F;
    return -1;
}

/// A PID is one stream, as the first entry that lists it describes it.
void add_listed_program(const common::Host& host, Media& media, const FoundProgram& found, PidProbes& probes) {
    const ProgramMap& map = found.map;
    program_struct& program = create_program(host, media);
    program.program_number = found.program_number;
    program.pmt_pid = found.pmt_pid;
    program.pcr_pid = map.pcr_pid;
    program.section_syntax_indicator = map.section_syntax_indicator;
    program.private_indicator = map.private_indicator;
    program.descriptors = {host, map.descriptors, kNoDescriptorsMessage};

    const auto is_view = [](const ProgramMap::Entry& entry) { return entry.stream_type == StreamType::mvc; };
    const auto view_count = std::count_if(map.entries.begin(), map.entries.end(), is_view);
    for (const ProgramMap::Entry& entry : map.entries) {
        // The PID already has its stream, so this program shares it and the later entry's type and
        // descriptors are not used.
        if (probes[entry.pid].stream) {
            program.streams.push_back(probes[entry.pid].stream);
            continue;
        }
        stream_struct& stream = create_stream(host, media, program);
        probes[entry.pid].stream = &stream;
        stream.stream_type = entry.stream_type;
        stream.pid = entry.pid;
        stream.descriptors = {host, entry.descriptors, kNoDescriptorsMessage};
        classify_ts_stream(found, stream);
        // A single view needs no descriptor to be placed. Among several, only the hierarchy
        // descriptor tells them apart, so this comes after the descriptors are set.
        if (is_view(entry)) stream.view_index = view_count == 1 ? 1 : hierarchy_layer_index(stream);
    }
}

/// Takes the stream id and the scrambling of each stream from its first packets, and drops those that have none.
void probe_ts_pes(Media& media, container::TsWalker walker, container::TsFlavour ts_flavour, PidProbes& probes) {
    size_t open_count = 0;
    for (const auto& stream : media.streams) {
        PidProbe& probe = probes[stream->pid];
        // Streams of sections need no packets to confirm them, so their probes never open.
        probe.is_confirmed = stream->section_stream;
        probe.is_open = !probe.is_confirmed;
        probe.awaits_pes_header = is_pes_probed(*stream, ts_flavour);
        if (probe.is_open) ++open_count;
    }

    while (open_count > 0) {
        const std::optional<TsPacket> packet = walker.next();
        if (!packet) break;
        // PIDs that no program lists have closed probes, so their packets are passed over.
        PidProbe& probe = probes[packet->pid()];
        if (!probe.is_open) continue;
        probe.take(*packet);
        if (!probe.is_open) --open_count;
    }

    const auto is_absent = [&](const auto& stream) { return !probes[stream->pid].is_confirmed; };
    // The programs hold plain pointers to the media's streams, and the test reads through them, so
    // these lists are cleared before the streams themselves are erased.
    for (const auto& program : media.programs) std::erase_if(program->streams, is_absent);
    std::erase_if(media.streams, is_absent);
}

void build_pid_program_map(Media& media) {
    media.pid_programs.assign(kPidCount, -1);
    // For a PID that several programs share, the last program's number stands. PIDs without a
    // stream keep -1.
    for (const auto& program : media.programs)
        for (const stream_struct* stream : program->streams) media.pid_programs[stream->pid] = program->program_number;
}

}  // namespace

bool scan_transport_stream(const common::Host& host, Media& media, container::Reader& reader, size_t packet_size,
                           const DetectionOptions& options) {
    const int64_t limit = options.scan_size;
    const std::vector<FoundProgram> programs = container::parse_pat(reader, {packet_size, limit});
    if (!programs.empty()) {
        PidProbes probes(kPidCount);
        for (const FoundProgram& program : programs) add_listed_program(host, media, program, probes);
        // Weak detection takes the tables at their word: no stream is probed, and none is dropped.
        if (!options.weak) probe_ts_pes(media, {reader, packet_size, limit}, programs.back().ts_flavour, probes);
    } else if (options.weak) {
        return host.refuse("Unable to find a PMT in weak detection mode");
    } else {
        const std::vector<container::FoundStream> streams =
            container::scan_ts_packets(reader, {packet_size, limit, options.stream_mask, /*lists_sections=*/true});
        if (streams.empty()) return false;
        create_scanned_program(host, media, streams);
    }
    media.system_type = SystemType::transport_stream;
    media.ts_packet_size = static_cast<uint32_t>(packet_size);
    // This follows the probing, so that PIDs of dropped streams belong to no program.
    build_pid_program_map(media);
    return true;
}

}  // namespace engine
