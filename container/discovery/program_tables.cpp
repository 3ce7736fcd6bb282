/*
 * Gathers the programs of a transport stream in two walks over its packets: the first reads one
 * PAT, the second the maps that it points to. A SectionReader joins the packets of a PID into
 * sections, and SectionSequence decides which of them a table still needs. Each program has a
 * PmtCollector, and the second walk ends once all of these are done or the data ends. Only then is
 * a map picked for each program, and the registrations set the flavour.
 */
#include "container/discovery/program_tables.h"

#include <algorithm>
#include <map>
#include <set>

#include "container/discovery/section_reader.h"
#include "container/discovery/transport_stream.h"

namespace container {
namespace {

using common::ByteCursor;
using common::Bytes;
using common::fourcc;

constexpr uint16_t kPatPid = 0;
constexpr uint8_t kPatTableId = 0;
constexpr uint8_t kPmtTableId = 2;
constexpr uint16_t kNetworkProgram = 0;

/// A PMT's PID and its program number.
using ProgramKey = std::pair<uint16_t, uint16_t>;

uint16_t read_pid(ByteCursor& cursor) {
    return cursor.u16() & kNullPid;
}

/// Cut to the section where its length claims more.
DescriptorLoop read_loop(ByteCursor& cursor) {
    const Bytes loop = cursor.bytes(cursor.u16() & 0xFFFU);
    return {loop.begin(), loop.end()};
}

/// Follows the sections of a table from number 0 to its last.
class SectionSequence {
public:
    /// Whether a section is the next one of the table.
    bool accept(const Section& section) {
        // Sections out of turn are refused until the table comes round again. With a last number
        // of 2, the order 1, 2, 0, 1, 2 completes at the fifth section.
        if (is_complete() || section.section_number != next_) return false;
        if (next_++ == 0) last_ = section.last_section_number;
        return true;
    }

    bool is_complete() const { return next_ > last_; }

private:
    // An int, since after section 255 it has to reach 256 to pass last_.
    int next_ = 0;
    int last_ = 0;
};

std::vector<FoundProgram> read_pat(Reader& reader, const TableOptions& options) {
    constexpr size_t kEntrySize = 4;
    std::vector<FoundProgram> programs;
    std::set<ProgramKey> listed;
    SectionSequence sequence;
    const auto take = [&](const Section& section) {
        // accept comes last because it moves the sequence on, and a section that fails another
        // test must not count.
        if (section.table_id != kPatTableId || !section.holds_long_header || !sequence.accept(section)) return;
        for (ByteCursor entries(section.long_body); entries.left() >= kEntrySize;) {
            // Braces evaluate from left to right, so the number is read before the PID.
            const FoundProgram program{entries.u16(), read_pid(entries)};
            if (program.program_number == kNetworkProgram && !options.lists_network) continue;
            if (programs.size() < options.max_programs &&
                listed.emplace(program.pmt_pid, program.program_number).second)
                programs.push_back(program);
        }
    };

    SectionReader sections;
    TsWalker walker(reader, options.packet_size, options.limit);
    while (!sequence.is_complete()) {
        const std::optional<TsPacket> packet = walker.next();
        if (!packet) break;
        if (packet->pid() == kPatPid) sections.feed(*packet, take);
    }
    return programs;
}

/// Collects the first two PMTs of a program: a recording may begin just before a stream is added.
class PmtCollector {
public:
    // A complete sequence has taken a section 0, which added a map, so maps_[0] exists here. When
    // the first map has no entries, no second one is awaited.
    bool is_done() const { return sequence_.is_complete() && (maps_.size() == 2 || maps_[0].entries.empty()); }

    void parse_pmt(const Section& section, size_t max_streams) {
        constexpr size_t kFixedFieldsSize = 4, kEntrySize = 5;
        if (section.long_body.size() < kFixedFieldsSize) return;
        // Section 0 opens a new map even when the one before still lacks sections. Once there are
        // two, nothing restarts, and a missing section is awaited until it is repeated.
        if (section.section_number == 0 && maps_.size() < 2) sequence_ = {};
        if (!accept(section)) return;
        ProgramMap& map = maps_.back();
        ByteCursor body(section.long_body);
        map.pcr_pid = read_pid(body);
        // A later section with an empty loop leaves the descriptors of an earlier one in place.
        if (DescriptorLoop loop = read_loop(body); !loop.empty()) map.descriptors = std::move(loop);
        while (body.left() >= kEntrySize && map.entries.size() < max_streams)
            map.entries.push_back({static_cast<common::StreamType>(body.u8()), read_pid(body), read_loop(body)});
    }

    void parse_network_section(Section section) {
        // A short section has no number, so it counts as section 0. With a last number of 0 one
        // section completes the table, and as its map has no entries the collector is done at
        // once.
        if (!section.section_syntax_indicator) section.section_number = 0;
        section.last_section_number = 0;
        if (!accept(section)) return;
        const Bytes body = section.section_syntax_indicator ? section.long_body : section.short_body;
        maps_.back().descriptors.assign(body.begin(), body.end());
    }

    /// The registrations of the chosen map come last, so that they hold over those of the other.
    void finish(FoundProgram& program) {
        // Puts the chosen map at the back. On equal counts the first one wins, so 3 and 3 entries
        // swap while 3 and 4 do not.
        if (maps_.size() == 2 && maps_[1].entries.size() <= maps_[0].entries.size()) std::swap(maps_[0], maps_[1]);
        for (const ProgramMap& map : maps_)
            for (const Descriptor& descriptor : descriptors_of(map.descriptors))
                if (descriptor.registration() != 0) program.registrations.push_back(descriptor.registration());
        if (!maps_.empty()) program.map = std::move(maps_.back());
    }

private:
    bool accept(const Section& section) {
        if (!sequence_.accept(section)) return false;
        if (section.section_number == 0) maps_.push_back({section.section_syntax_indicator, section.private_indicator});
        return true;
    }

    std::vector<ProgramMap> maps_;
    SectionSequence sequence_;
};

/// One pass serves all programs, however many the PAT lists.
void read_pmts(Reader& reader, const TableOptions& options, std::vector<FoundProgram>& programs) {
    std::map<ProgramKey, PmtCollector> collectors;
    // Programs on the same PID share a reader, since the packets of that PID carry the sections of
    // them all.
    std::map<uint16_t, SectionReader> readers;
    for (const FoundProgram& program : programs) {
        collectors[{program.pmt_pid, program.program_number}];
        readers[program.pmt_pid];
    }

    size_t waiting = collectors.size();
    const auto offer = [&](uint16_t pid, uint16_t program_number, const Section& section) {
        const auto entry = collectors.find({pid, program_number});
        // A collector that is done takes no more, so `waiting` drops only once for each.
        if (entry == collectors.end() || entry->second.is_done()) return;
        if (program_number == kNetworkProgram)
            entry->second.parse_network_section(section);
        else
            entry->second.parse_pmt(section, options.max_streams);
        if (entry->second.is_done()) --waiting;
    };

    for (TsWalker walker(reader, options.packet_size, options.limit); waiting > 0;) {
        const std::optional<TsPacket> packet = walker.next();
        if (!packet) break;
        const auto sections = readers.find(packet->pid());
        if (sections == readers.end()) continue;
        sections->second.feed(*packet, [&](const Section& section) {
            // Tried for each section whatever its table_id. Unless the network program is listed
            // on this PID, no collector is found.
            offer(packet->pid(), kNetworkProgram, section);
            if (section.table_id == kPmtTableId) offer(packet->pid(), section.table_id_extension, section);
        });
    }
    for (FoundProgram& program : programs) collectors[{program.pmt_pid, program.program_number}].finish(program);
}

TsFlavour flavour_after(TsFlavour before, uint32_t format_identifier) {
    switch (format_identifier) {
        case fourcc("HDMV"):
        case fourcc("HDPR"): return TsFlavour::hdmv;
        case fourcc("MTRM"): return TsFlavour::mtrm;
        case fourcc("TSHV"): return TsFlavour::tshv;
        case fourcc("GA94"): return TsFlavour::atsc;
        case fourcc("TSMV"): return TsFlavour::tsmv;
        default: return before;
    }
}

}  // namespace

std::vector<FoundProgram> parse_pat(Reader& reader, const TableOptions& options) {
    std::vector<FoundProgram> programs = read_pat(reader, options);
    read_pmts(reader, options, programs);
    if (std::all_of(programs.begin(), programs.end(), [](const auto& program) { return program.map.entries.empty(); }))
        return {};

    TsFlavour flavour = TsFlavour::none;
    for (FoundProgram& program : programs) {
        // The flavour is not reset between programs: HDMV in the first, nothing in the second and
        // GA94 in the third give hdmv, hdmv and atsc. Other identifiers change nothing.
        for (uint32_t format_identifier : program.registrations) flavour = flavour_after(flavour, format_identifier);
        program.ts_flavour = flavour;
    }
    return programs;
}

}  // namespace container
