// The sections of ISO/IEC 13818-1 2.4.4.
#pragma once

#include <vector>

#include "container/mpeg/section.h"
#include "container/mpeg/ts_packet.h"

namespace container {

/// A whole section. Its CRC is not checked.
struct Section {
    explicit Section(common::Bytes bytes);

    uint8_t table_id = 0;
    bool section_syntax_indicator = false;
    bool private_indicator = false;
    /// The section is long enough for the long header and a CRC.
    bool holds_long_header = false;
    // These three mean something only in a section with the long header.
    uint16_t table_id_extension = 0;
    uint8_t section_number = 0;
    uint8_t last_section_number = 0;
    /// What lies between the header, taken as a long and as a short one, and the CRC.
    common::Bytes long_body;
    common::Bytes short_body;
};

/// Gathers the sections of one PID from its packets.
class SectionReader {
public:
    /// Calls `take` with each Section that the packet completes.
    template <typename Take>
    void feed(const TsPacket& packet, Take&& take) {
        common::ByteCursor payload(packet.payload());
        if (payload.left() == 0) return;
        const bool starts_section = packet.payload_unit_start_indicator();
        common::Bytes tail = payload.bytes(starts_section ? payload.u8() : payload.left());
        if (!bytes_.empty() && gather(tail)) deliver(take);
        if (!starts_section) return;

        bytes_.clear();
        common::Bytes rest = payload.rest();
        while (!rest.empty() && rest[0] != kSectionStuffing && gather(rest)) deliver(take);
    }

private:
    /// Takes what the section lacks from the front of `bytes`. True when it is whole.
    bool gather(common::Bytes& bytes);

    template <typename Take>
    void deliver(Take& take) {
        take(Section(bytes_));
        bytes_.clear();
    }

    std::vector<uint8_t> bytes_;
};

}  // namespace container
