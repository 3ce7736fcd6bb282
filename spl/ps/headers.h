// The structures of a program stream: ISO/IEC 13818-1 2.4.3.6 and 2.5.
#pragma once

#include <optional>

#include "spl/ts/table.h"

namespace SPL_PS {

/// The byte after 00 00 01.
enum class StreamId : uint8_t {
    pack = 0xBA,
    system_header = 0xBB,
    program_stream_map = 0xBC,
    private_stream_1 = 0xBD,
    padding_stream = 0xBE,
    private_stream_2 = 0xBF,
    program_stream_directory = 0xFF,
};

constexpr StreamId StreamIdOf(common::Bytes unit) {
    return static_cast<StreamId>(unit[3]);
}

bool IsPesStartCode(common::Bytes bytes);
/// Of MPEG-2, which shows only in the byte after the start code.
bool IsPackStart(common::Bytes bytes);
std::optional<size_t> FindNextPesOrPackStart(common::Bytes bytes);

struct PSPesPacket : SPL::BaseHeaderSimple {
    /// With `strict` the packets of MPEG-1 are refused.
    bool Parse(common::Bytes unit, bool strict);

    /// From the start code on; 0 for a packet that runs up to the next one.
    size_t GetPacketSize() const { return PES_packet_length == 0 ? 0 : kPrefixSize + PES_packet_length; }
    size_t GetHeaderSize() const { return HasOptionalHeader() ? kFixedSize + PES_header_data_length : kPrefixSize; }
    /// There is a time stamp, and its marker bits are right.
    bool HasValidPTS() const { return pts_.has_value(); }
    /// At 90 kHz.
    int64_t GetPTS() const { return pts_.value_or(0); }

    StreamId stream_id{};
    uint32_t PES_packet_length = 0;
    /// The two bytes of flags before PES_header_data_length.
    uint8_t flags_1 = 0;
    uint8_t flags_2 = 0;
    uint8_t PES_header_data_length = 0;
    /// The first payload byte of a private stream, if it was there to be seen.
    uint8_t substream_id = 0;

private:
    static constexpr size_t kPrefixSize = 6;
    static constexpr size_t kFixedSize = 9;

    bool HasOptionalHeader() const;
    void ParseTimestamps(SPL::BitstreamReader& reader);

    std::optional<int64_t> pts_;
};

struct PSPackHeader : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);

    int64_t system_clock_reference_base = 0;
    uint32_t system_clock_reference_extension = 0;
    uint32_t program_mux_rate = 0;
};

/// The system header.
struct PSHdrSysPack : SPL_TS::TSTable {
    /// Its id is a stream_id.
    struct EntryPSTD : SPL_TS::TSTableEntry {
        size_t GetSize() const override { return 3; }

        bool buffer_bound_scale = false;
        uint32_t buffer_size_bound = 0;
    };

    /// Needs the byte after the header too, whose first bit says that no entry follows.
    bool Parse(common::Bytes unit);

    /// In bits a second.
    uint64_t GetMaxBitRate() const { return uint64_t{rate_bound} * 400; }

    uint32_t header_length = 0;
    uint32_t rate_bound = 0;
    uint32_t audio_bound = 0;
    bool fixed_flag = false;
    bool CSPS_flag = false;
    bool system_audio_lock_flag = false;
    bool system_video_lock_flag = false;
    uint32_t video_bound = 0;
    bool packet_rate_restriction_flag = false;
    std::vector<EntryPSTD> streams;
};

/// The program stream map. Its length is the section_length, and its own descriptors are the first loop.
struct PSMap : SPL_TS::TSTable {
    /// Its id is the elementary_stream_id.
    struct EntryPSMap : SPL_TS::TSTableEntry {
        static constexpr size_t kFixedSize = 4;

        size_t GetSize() const override { return kFixedSize + TSTableEntry::GetSize(); }

        uint8_t stream_type = 0;
    };

    bool Parse(common::Bytes unit);

    std::vector<EntryPSMap> streams;
};

}  // namespace SPL_PS
