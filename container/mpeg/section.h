// How sections lie in transport packets: ISO/IEC 13818-1 2.4.4.
#pragma once

#include "common/bytes.h"

namespace container {

/// Up to and including section_length.
constexpr size_t kSectionPrefixSize = 3;
/// Fills a packet after its last section.
constexpr uint8_t kSectionStuffing = 0xFF;

/// The bytes of the section that `bytes` begin with, as far as they tell.
constexpr size_t section_size(common::Bytes bytes) {
    return kSectionPrefixSize + (bytes.size() < kSectionPrefixSize ? 0 : common::read_be16(&bytes[1]) & 0xFFF);
}

}  // namespace container
