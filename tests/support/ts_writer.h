// Transport packets and the tables that they carry.
#pragma once

#include <algorithm>
#include <map>

#include "tests/support/ps_writer.h"

namespace test {

/// A section with the long header and a CRC.
inline Data section(uint8_t table_id, uint16_t extension, const Data& body, uint8_t number = 0, uint8_t last = 0) {
    BitWriter writer;
    writer.u8(table_id).bits(4, 0xB).bits(12, body.size() + 9).u16(extension).u8(0xC1).u8(number).u8(last);
    return with_crc(writer.bytes(body).data());
}

struct PatEntry {
    uint16_t program_number;
    uint16_t pid;
};

inline Data pat(const std::vector<PatEntry>& entries, uint8_t number = 0, uint8_t last = 0) {
    BitWriter body;
    for (const PatEntry& entry : entries) body.u16(entry.program_number).bits(3, 7).bits(13, entry.pid);
    return section(0, 1, body.data(), number, last);
}

struct PmtEntry {
    uint8_t stream_type;
    uint16_t pid;
    Data descriptors;
};

inline Data pmt(uint16_t program_number, uint16_t pcr_pid, const std::vector<PmtEntry>& entries,
                const Data& descriptors = {}) {
    BitWriter body;
    body.bits(3, 7).bits(13, pcr_pid).bits(4, 15).bits(12, descriptors.size()).bytes(descriptors);
    for (const PmtEntry& entry : entries) {
        body.u8(entry.stream_type).bits(3, 7).bits(13, entry.pid);
        body.bits(4, 15).bits(12, entry.descriptors.size()).bytes(entry.descriptors);
    }
    return section(2, program_number, body.data());
}

struct TsOptions {
    bool unit_start = false;
    /// In ticks of 27 MHz.
    std::optional<int64_t> pcr;
    uint8_t scrambling = 0;
    bool discontinuity = false;
    bool random_access = false;
    bool transport_error = false;
};

/// Collects packets, and counts those of each PID.
class TsWriter {
public:
    /// Packets of 192 bytes have their 4 extra bytes in front, those of 204 their 16 behind.
    explicit TsWriter(size_t packet_size = 188) : packet_size_(packet_size) {}

    /// One packet. Its adaptation field takes up what the payload, which must fit, leaves.
    TsWriter& packet(uint16_t pid, const Data& payload, const TsOptions& options = {}) {
        const bool has_field = payload.size() < kPayloadSize;
        uint8_t& counter = counters_.try_emplace(pid, uint8_t{15}).first->second;
        if (!payload.empty()) ++counter;

        BitWriter header;
        header.u8(0x47).flag(options.transport_error).flag(options.unit_start).flag(false).bits(13, pid);
        header.bits(2, options.scrambling).flag(has_field).flag(!payload.empty()).bits(4, counter);
        Data field = adaptation_field(options);
        field.resize(kPayloadSize - payload.size(), 0xFF);
        if (has_field) field[0] = static_cast<uint8_t>(field.size() - 1);

        return whole(join({header.data(), field, payload}));
    }

    /// A packet of adaptation_field_control '10' whose field ends early. The bytes after it are no payload.
    TsWriter& short_adaptation_field(uint16_t pid, const Data& field, const Data& after) {
        BitWriter header;
        header.u8(0x47).flag(false).flag(false).flag(false).bits(13, pid);
        header.bits(2, 0).flag(true).flag(false).bits(4, counters_.try_emplace(pid, uint8_t{15}).first->second);
        return whole(join({header.data(), {static_cast<uint8_t>(field.size())}, field, after}));
    }

    /// A PES packet or other unit over as many packets as it takes. Only its scrambling goes beyond the first.
    TsWriter& unit(uint16_t pid, const Data& bytes, TsOptions options = {}) {
        options.unit_start = true;
        for (auto at = bytes.begin(); at != bytes.end(); options = {.scrambling = options.scrambling}) {
            const bool has_field = options.pcr || options.discontinuity || options.random_access;
            const size_t room = kPayloadSize - (has_field ? adaptation_field(options).size() : 0);
            const auto end = at + std::min(static_cast<std::ptrdiff_t>(room), bytes.end() - at);
            packet(pid, Data(at, end), options);
            at = end;
        }
        return *this;
    }

    /// One or more sections behind a pointer_field of 0, stuffed to the end of their last packet.
    TsWriter& sections(uint16_t pid, const Data& bytes) {
        Data payload = join({{0}, bytes});
        payload.resize((payload.size() + kPayloadSize - 1) / kPayloadSize * kPayloadSize, 0xFF);
        return unit(pid, payload);
    }

    /// The PAT and the PMT of a stream with one program, whose clock is on the first PID.
    TsWriter& program(const std::vector<PmtEntry>& entries, const Data& descriptors = {}) {
        constexpr uint16_t kPmtPid = 0x1000;
        return sections(0, pat({{1, kPmtPid}})).sections(kPmtPid, pmt(1, entries.at(0).pid, entries, descriptors));
    }

    TsWriter& null_packets(size_t count) {
        for (; count > 0; --count) packet(0x1FFF, Data(kPayloadSize, 0xFF));
        return *this;
    }

    /// Moves a PID's continuity counter on, as if packets had been lost; -1 makes the next packet a duplicate.
    TsWriter& lose(uint16_t pid, int count = 1) {
        counters_[pid] = static_cast<uint8_t>(counters_[pid] + count);
        return *this;
    }

    TsWriter& raw(const Data& bytes) {
        data_ += bytes;
        return *this;
    }

    Data data() const { return data_; }

private:
    static constexpr size_t kPayloadSize = 184;

    TsWriter& whole(const Data& packet) {
        const Data extra(packet_size_ - 188, 0);
        data_ += packet_size_ == 192 ? join({extra, packet}) : join({packet, extra});
        return *this;
    }

    /// Without stuffing, and with its length still 0.
    static Data adaptation_field(const TsOptions& options) {
        BitWriter field;
        field.u8(0).flag(options.discontinuity).flag(options.random_access).flag(false);
        field.flag(options.pcr.has_value()).bits(4, 0);
        if (options.pcr) {
            const auto ticks = static_cast<uint64_t>(*options.pcr);
            field.bits(33, ticks / 300).bits(6, 0x3F).bits(9, ticks % 300);
        }
        return field.data();
    }

    size_t packet_size_;
    std::map<uint16_t, uint8_t> counters_;
    Data data_;
};

/// Packets of 188 bytes as packets of 204, with 16 bytes behind each that vary as Reed-Solomon parity does.
inline Data with_parity(const Data& packets) {
    constexpr size_t kParitySize = 16;
    Data repacked;
    uint32_t state = 1;
    for (size_t at = 0; at + 188 <= packets.size(); at += 188) {
        repacked.insert(repacked.end(), packets.begin() + static_cast<std::ptrdiff_t>(at),
                        packets.begin() + static_cast<std::ptrdiff_t>(at + 188));
        for (size_t count = 0; count < kParitySize; ++count) {
            state = state * 1103515245 + 12345;
            repacked.push_back(static_cast<uint8_t>(state >> 16));
        }
    }
    return repacked;
}

}  // namespace test
