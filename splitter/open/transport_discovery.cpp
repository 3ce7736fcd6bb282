/*
 * Finds the programs and streams of a transport stream. The tables are parsed first, and if they
 * list programs, the packets of each listed PID are probed for what tables do not tell: the PES
 * stream id, the scrambling and whether AES3 audio holds data bursts. Without programs, the
 * packets themselves are scanned and the result becomes a single program.
 */
#include <map>

#include "common/aes3.h"
#include "container/discovery/program_tables.h"
#include "container/discovery/transport_stream.h"
#include "splitter/open/classification.h"
#include "splitter/open/discovery.h"

namespace splitter {
namespace {

using common::Bytes;
using container::FoundProgram;

/// Whether a PES payload of AES3 opens with a data burst.
bool carries_burst(Bytes payload) {
    constexpr size_t kHeaderSize = common::Aes3Header::kSize;
    // The header is decoded from a fixed number of bytes, so a shorter payload has to be turned
    // away before first() is called.
    if (payload.size() < kHeaderSize) return false;
    const uint32_t bits = common::decode_aes3_header(payload.first<kHeaderSize>()).bits;
    const Bytes words = payload.subspan(kHeaderSize);
    return common::is_aes3_data(words, bits) && common::decode_burst_preamble(words, bits);
}

/// What the first packets of a PID say.
struct PidProbe {
    bool awaits_pes_header = false;
    bool is_done = false;
    uint8_t stream_id = 0;
    uint8_t pes_scrambling = 0;
    uint8_t ts_scrambling = 0;
    bool has_burst = false;

    void take(const container::TsPacket& packet) {
        // A PID that should carry PES waits for a packet in which a unit starts, since only there
        // can a PES header be read. Any other PID is settled by its first packet.
        if (awaits_pes_header && !packet.payload_unit_start_indicator()) return;
        // Set before the checks below, so that a scrambled packet or one without a start code
        // settles the PID too. Its stream is then still listed, with a stream id of 0.
        is_done = true;
        ts_scrambling = packet.transport_scrambling_control();
        const Bytes pes = packet.payload();
        const bool is_pes = pes.size() >= common::kStartCodeSize && common::has_start_code_prefix(pes);
        if (!awaits_pes_header || ts_scrambling != 0 || !is_pes) return;
        stream_id = container::stream_id_of(pes);
        // Stream ids without the header extension, such as padding, have no scrambling bits, and
        // payload would be misread as such.
        if (container::has_pes_header_extension(stream_id)) pes_scrambling = container::pes_scrambling_of(pes);
        has_burst = carries_burst(common::drop(pes, container::pes_header_size(pes)));
    }
};

using PidProbes = std::map<uint16_t, PidProbe>;

PidProbes probe_ts_pes(container::TsWalker walker, const std::vector<FoundProgram>& programs) {
    PidProbes probes;
    for (const FoundProgram& program : programs)
        for (const container::ProgramMap::Entry& entry : program.map.entries)
            probes.try_emplace(entry.pid, PidProbe{is_pes_probed(entry.stream_type, programs.back().ts_flavour)});

    // The walk ends as soon as every PID is settled. If one of three never shows up, `waiting`
    // stays at 1 and the walk goes on until the walker has no more packets.
    for (size_t waiting = probes.size(); waiting > 0;) {
        const std::optional<container::TsPacket> packet = walker.next();
        if (!packet) break;
        const auto probe = probes.find(packet->pid());
        // Skipping settled PIDs keeps each from being counted down twice, which could wrap the
        // unsigned count below 0.
        if (probe == probes.end() || probe->second.is_done) continue;
        probe->second.take(*packet);
        if (probe->second.is_done) --waiting;
    }
    return probes;
}

/// A stream whose packets were not found is left out.
void add_listed_program(const common::Host& host, Media& media, const FoundProgram& found, const PidProbes& probes) {
    program_struct& program = media.add_program();
    program.program_number = found.program_number;
    program.pmt_pid = found.pmt_pid;
    program.pcr_pid = found.map.pcr_pid;
    program.section_syntax_indicator = found.map.section_syntax_indicator;
    // Number 0 stands for the network PID in a PAT, and only that entry keeps the indicator.
    program.private_indicator = found.program_number == 0 && found.map.private_indicator;
    program.descriptors = {host, found.map.descriptors, kNoMemoryMessage};

    for (const container::ProgramMap::Entry& entry : found.map.entries) {
        // The probes were made from the entries of these same programs, so at() finds every PID.
        const PidProbe& probe = probes.at(entry.pid);
        if (!probe.is_done) continue;
        const StreamKind kind = classify_ts_stream(entry.stream_type, entry.descriptors, found.ts_flavour);
        // The tables only say AES3. A burst in the probed packet shows that it carries coded data
        // instead of PCM samples.
        program.add_stream({.kind = kind == StreamKind::aes3_pcm && probe.has_burst ? StreamKind::aes3_non_pcm : kind,
                            .stream_type = entry.stream_type,
                            .pid = entry.pid,
                            .stream_id = probe.stream_id,
                            .pes_scrambling = probe.pes_scrambling,
                            .ts_scrambling = probe.ts_scrambling,
                            .descriptors = {host, entry.descriptors, kNoMemoryMessage}});
    }
}

}  // namespace

void scan_transport_stream(const common::Host& host, Media& media, container::Reader& reader, size_t packet_size,
                           const DetectionOptions& options) {
    media.system_type = common::SystemType::transport_stream;
    media.ts_packet_size = packet_size;
    const std::vector<FoundProgram> programs =
        container::parse_pat(reader, {packet_size, options.limit, /*lists_network=*/true, kMaxPrograms, kMaxStreams});
    // The stream mask applies to this scan alone; streams listed in tables are added without
    // regard to it.
    if (programs.empty())
        return add_scanned_program(
            media, container::scan_ts_packets(reader, {packet_size, options.limit, options.stream_mask}));
    const PidProbes probes = probe_ts_pes({reader, packet_size, options.limit}, programs);
    for (const FoundProgram& program : programs) add_listed_program(host, media, program, probes);
}

}  // namespace splitter
