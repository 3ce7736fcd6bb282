#include "spl/ps/headers.h"

#include "common/program_stream_map.h"
#include "common/start_code.h"
#include "common/stream_codes.h"
#include "spl/base/crc.h"

namespace SPL_PS {
namespace {

using common::Bytes;
using common::kStartCodeSize;
using SPL::BitstreamReader;

/// A start code and a 16-bit length.
constexpr size_t kSizeThroughLength = 6;

/// A reader that stands behind the start code, which must be the one named.
BitstreamReader Enter(Bytes unit, StreamId id) {
    BitstreamReader reader(unit);
    reader.Require(reader.ReadBits(32) == (0x100U | static_cast<uint8_t>(id)));
    return reader;
}

bool HasStartCode(Bytes bytes) {
    return bytes.size() >= kStartCodeSize && common::has_start_code_prefix(bytes);
}

/// 33 bits in three parts, with a marker bit after each.
struct MarkedTime {
    explicit MarkedTime(BitstreamReader& reader) {
        for (unsigned bits : {3U, 15U, 15U}) {
            value = value << bits | reader.ReadBits(bits);
            markers = markers << 1 | reader.ReadBit();
        }
    }

    bool HasInnerMarkers() const { return markers >> 1 == 3; }
    bool HasAllMarkers() const { return markers == 7; }

    int64_t value = 0;
    uint32_t markers = 0;
};

}  // namespace

bool IsPesStartCode(Bytes bytes) {
    return HasStartCode(bytes) && StreamIdOf(bytes) >= StreamId::program_stream_map &&
           StreamIdOf(bytes) != StreamId::program_stream_directory;
}

bool IsPackStart(Bytes bytes) {
    return bytes.size() > kStartCodeSize && HasStartCode(bytes) && StreamIdOf(bytes) == StreamId::pack &&
           bytes[kStartCodeSize] >> 6 == 1;
}

std::optional<size_t> FindNextPesOrPackStart(Bytes bytes) {
    for (size_t at = 0; (at += common::find_start_code_prefix(bytes.subspan(at))) < bytes.size();
         at += common::kStartCodePrefixSize)
        if (IsPesStartCode(bytes.subspan(at)) || IsPackStart(bytes.subspan(at))) return at;
    return std::nullopt;
}

bool PSPesPacket::Parse(Bytes unit, bool strict) {
    *this = {};
    if (unit.size() >= kStartCodeSize && !IsPesStartCode(unit)) return Refuse();
    if (unit.size() < kFixedSize) return Wait();
    stream_id = StreamIdOf(unit);
    BitstreamReader reader(unit.subspan(kStartCodeSize));
    PES_packet_length = reader.ReadBits(16);
    if (HasOptionalHeader()) {
        flags_1 = static_cast<uint8_t>(reader.ReadBits(8));
        flags_2 = static_cast<uint8_t>(reader.ReadBits(8));
        PES_header_data_length = static_cast<uint8_t>(reader.ReadBits(8));
        reader.Require(flags_1 >> 6 == 2 || !strict);
        ParseTimestamps(reader);
    }
    if (!reader.IsOk()) return Conclude(reader);
    if (unit.size() < GetHeaderSize()) return Wait();

    const bool is_private = common::is_one_of(stream_id, StreamId::private_stream_1, StreamId::private_stream_2);
    if (is_private && unit.size() > GetHeaderSize()) substream_id = unit[GetHeaderSize()];
    return Accept();
}

bool PSPesPacket::HasOptionalHeader() const {
    return !common::is_one_of(stream_id, StreamId::padding_stream, StreamId::private_stream_2);
}

void PSPesPacket::ParseTimestamps(BitstreamReader& reader) {
    constexpr uint32_t kPtsOnly = 2, kPtsAndDts = 3;
    const uint32_t PTS_DTS_flags = flags_2 >> 6;
    if (PTS_DTS_flags < kPtsOnly) return;

    bool is_sound = reader.ReadBits(4) == kPtsOnly;
    const MarkedTime pts(reader);
    if (PTS_DTS_flags == kPtsAndDts) {
        reader.SkipBits(4);
        is_sound = MarkedTime(reader).HasAllMarkers();
    }
    if (is_sound && pts.HasAllMarkers()) pts_ = pts.value;
}

bool PSPackHeader::Parse(Bytes unit) {
    BitstreamReader reader = Enter(unit, StreamId::pack);
    reader.Require(reader.ReadBits(2) == 1);
    const MarkedTime base(reader);
    reader.Require(base.HasInnerMarkers());
    system_clock_reference_base = base.value;
    system_clock_reference_extension = reader.ReadBits(9);
    reader.Require(reader.ReadFlag());  // marker_bit
    program_mux_rate = reader.ReadBits(22);
    reader.Require(reader.ReadBits(2) == 3);  // marker_bit, twice
    return Conclude(reader);
}

bool PSHdrSysPack::Parse(Bytes unit) {
    streams.clear();
    BitstreamReader reader = Enter(unit, StreamId::system_header);
    header_length = reader.ReadBits(16);
    if (!reader.IsOk()) return Conclude(reader);
    if (unit.size() <= kSizeThroughLength + header_length) return Wait();

    reader = BitstreamReader(unit.subspan(kSizeThroughLength, header_length + 1));
    reader.Require(reader.ReadFlag());  // marker_bit
    rate_bound = reader.ReadBits(22);
    reader.Require(reader.ReadFlag());  // marker_bit
    audio_bound = reader.ReadBits(6);
    fixed_flag = reader.ReadFlag();
    CSPS_flag = reader.ReadFlag();
    system_audio_lock_flag = reader.ReadFlag();
    system_video_lock_flag = reader.ReadFlag();
    reader.Require(reader.ReadFlag());  // marker_bit
    video_bound = reader.ReadBits(5);
    packet_rate_restriction_flag = reader.ReadFlag();
    reader.SkipBits(7);
    while (reader.PeekBits(1) == 1 && reader.IsOk()) {
        EntryPSTD& entry = streams.emplace_back();
        entry.id = static_cast<uint16_t>(reader.ReadBits(8));
        reader.Require(reader.ReadBits(2) == 3);
        entry.buffer_bound_scale = reader.ReadFlag();
        entry.buffer_size_bound = reader.ReadBits(13);
    }
    return reader.IsOk() ? Accept() : Refuse();
}

bool PSMap::Parse(Bytes unit) {
    constexpr uint32_t kMinLength = 10, kMaxLength = 1018;

    Reset();
    streams.clear();
    BitstreamReader reader = Enter(unit, StreamId::program_stream_map);
    section_length = reader.ReadBits(16);
    if (!reader.Require(section_length >= kMinLength && section_length <= kMaxLength)) return Conclude(reader);
    const size_t size = kSizeThroughLength + section_length;
    if (unit.size() < size) return Wait();

    const Bytes map = unit.first(size);
    const auto fields = common::decode_program_stream_map(map, common::MapEntryBound::stream_map);
    if (!fields || !fields->marker_bit || !SPL::IsCrc32Valid(map)) return Refuse();
    current_next_indicator = fields->current_next_indicator;
    version_number = fields->program_stream_map_version;
    descriptors[SPL_TS::Loop::first].Parse(fields->descriptors);
    for (const common::ProgramStreamMapFields::Entry& fields_of_entry : fields->entries) {
        EntryPSMap& entry = streams.emplace_back();
        entry.stream_type = fields_of_entry.stream_type;
        entry.id = fields_of_entry.elementary_stream_id;
        entry.SetDescriptors(fields_of_entry.descriptors);
    }
    return Accept();
}

}  // namespace SPL_PS
