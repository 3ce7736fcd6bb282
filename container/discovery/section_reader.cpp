/*
 * Splits a section into its header fields and bodies, and gathers sections that spread over
 * several packets.
 */
#include "container/discovery/section_reader.h"

#include <algorithm>

namespace container {
namespace {

constexpr size_t kLongHeaderSize = 8;
constexpr size_t kCrcSize = 4;

}  // namespace

Section::Section(common::Bytes bytes) : holds_long_header(bytes.size() >= kLongHeaderSize + kCrcSize) {
    common::ByteCursor header(bytes);
    table_id = header.u8();
    const uint16_t flags_and_length = header.u16();
    section_syntax_indicator = (flags_and_length & 0x8000) != 0;
    private_indicator = (flags_and_length & 0x4000) != 0;
    table_id_extension = header.u16();
    header.skip(1);
    section_number = header.u8();
    last_section_number = header.u8();

    // min keeps the size from wrapping below zero. The bodies are views, and deliver clears the
    // buffer after `take`, so they hold only during that call.
    const common::Bytes without_crc = bytes.first(bytes.size() - std::min(bytes.size(), kCrcSize));
    long_body = common::drop(without_crc, kLongHeaderSize);
    short_body = common::drop(without_crc, kSectionPrefixSize);
}

bool SectionReader::gather(common::Bytes& bytes) {
    // The size is asked for anew each round, as bytes_ may only now hold the length field.
    while (bytes_.size() < section_size(bytes_)) {
        if (bytes.empty()) return false;
        const common::Bytes taken = common::take(bytes, section_size(bytes_) - bytes_.size());
        bytes_.insert(bytes_.end(), taken.begin(), taken.end());
        bytes = bytes.subspan(taken.size());
    }
    return true;
}

}  // namespace container
