// The records of index files. They are little-endian, as every machine is that the library runs on.
#pragma once

#include <array>
#include <bit>
#include <string_view>

#include "engine/stream.h"

namespace engine::index_file {

static_assert(std::endian::native == std::endian::little);

using Tag = std::array<char, 16>;

constexpr Tag make_tag(std::string_view text) {
    Tag tag{};
    std::ranges::copy(text, tag.begin());
    return tag;
}

constexpr Tag kFileTag = make_tag("KVIDX_FILE_HDRID");
constexpr Tag kStreamTag = make_tag("KVIDX_INDX_HDRID");
constexpr Tag kExternalTag = make_tag("KVIDX_INDX_EXTID");

/// Of every record: the one that is written, and the highest that is read.
constexpr uint16_t kVersion = 256;
/// In the flags of a record that a name follows: the name is UTF-16.
constexpr uint32_t kWideName = 0x80000000;
constexpr uint16_t kAccessUnitEntries = 1;

enum class SystemCode : uint32_t {
    elementary = 0,
    pva = 2,
    mpeg1_system = 3,
    program_stream = 4,
    transport_stream = 5
};

/// The fields of a stream's header that tell which stream it is.
enum Identification : uint32_t { kByProgram = 1, kByPid = 2, kByStreamId = 4, kBySubstreamId = 8 };

enum EntryFlag : uint32_t {
    kHasPts = 0x80000000,
    kHasPresentationTime = 0x40000000,
    kIsDiscontinuity = 0x20000000,
    /// The unit of the times. With neither flag it is 100 ns.
    kIn27MHz = 0x10000000,
    kIn90kHz = 0x08000000,
};

/// What the low bits of a video entry's flags stand for, from bit 0 on.
inline constexpr std::array kPictureFlags{
    AU_IDR,          AU_I_PICTURE,       AU_P_PICTURE,   AU_B_PICTURE,  AU_SEQUENCE_START, AU_GOP_START,
    AU_REPEAT_FIELD, AU_TOP_FIELD_FIRST, AU_PROGRESSIVE, AU_INTERLACED, AU_RECOVERY_POINT};

#pragma pack(push, 1)

/// Opens the file. The media's name follows, and then the blocks.
struct index_file_header_struct {
    Tag tag = kFileTag;
    uint16_t version = kVersion;
    uint16_t reserved = 0;
    uint32_t flags = 0;
    SystemCode system_code = SystemCode::elementary;
    uint16_t block_count = 0;
    /// In bytes, with the terminator.
    uint16_t name_length = 0;
};
static_assert(sizeof(index_file_header_struct) == 32);

struct kvidx_au_entry_t {
    uint32_t flags = 0;
    uint32_t offset = 0;
    int64_t position = 0;
    int64_t pts = 0;
    int64_t presentation_time = 0;
};
static_assert(sizeof(kvidx_au_entry_t) == 32);

/// Opens a block. The stream's format block, its decoder configuration and the entries follow.
struct stream_index_header_struct {
    Tag tag = kStreamTag;
    uint16_t version = kVersion;
    uint16_t entry_kind = kAccessUnitEntries;
    uint32_t entry_version = kVersion;
    uint32_t entry_size = sizeof(kvidx_au_entry_t);
    uint64_t entry_count = 0;
    uint32_t identification = 0;
    FormatCode format_code = FormatCode::unknown;
    uint16_t program_number = 0;
    uint16_t pid = 0;
    uint8_t stream_id = 0;
    uint8_t substream_id = 0;
    uint16_t reserved = 0;
    uint16_t format_size = 0;
    uint16_t config_length = 0;
};
static_assert(sizeof(stream_index_header_struct) == 56);

/// Stands for a block that is in another file, whose name follows.
struct external_index_header_struct {
    Tag tag;
    uint16_t version;
    uint32_t flags;
    uint16_t name_length;
};
static_assert(sizeof(external_index_header_struct) == 24);

#pragma pack(pop)

}  // namespace engine::index_file
