// The programs of a transport stream, as its PAT and PMTs give them.
#pragma once

#include <vector>

#include "container/discovery/descriptors.h"
#include "container/discovery/scan.h"
#include "container/mpeg/ts_packet.h"

namespace container {

/// The system that gives the private stream types their meaning, by the registration of a program.
enum class TsFlavour : uint8_t { none, hdmv, mtrm, tshv, atsc, tsmv };

struct ProgramMap {
    struct Entry {
        common::StreamType stream_type;
        uint16_t pid;
        DescriptorLoop descriptors;
    };

    bool section_syntax_indicator = false;
    bool private_indicator = false;
    uint16_t pcr_pid = 0;
    DescriptorLoop descriptors;
    std::vector<Entry> entries;
};

struct FoundProgram {
    uint16_t program_number = 0;
    uint16_t pmt_pid = 0;
    /// The fuller of the first two; empty when none occurs.
    ProgramMap map;
    /// The format identifiers that either of the two registers for the program.
    std::vector<uint32_t> registrations;
    /// The last that this program or one before it has registered.
    TsFlavour ts_flavour = TsFlavour::none;
};

struct TableOptions {
    size_t packet_size = kTsPacketSize;
    int64_t limit = 0;
    /// Program 0 is kept, with the body of the network PID's first section as its descriptors.
    bool lists_network = false;
    size_t max_programs = SIZE_MAX;
    size_t max_streams = SIZE_MAX;
};

/// The programs in the order of the first PAT; none unless at least one of them has a stream.
std::vector<FoundProgram> parse_pat(Reader& reader, const TableOptions& options);

}  // namespace container
