#pragma once

#include <array>
#include <limits>

#include "common/bytes.h"

namespace SPL {

/// A cyclic redundancy check that starts with all ones and takes the most significant bit first.
template <typename Word, Word kPolynomial>
class Crc {
public:
    /// Whether the bytes end with the check value of those before it.
    static bool IsValid(common::Bytes bytes) {
        Word crc = std::numeric_limits<Word>::max();
        for (uint8_t byte : bytes) crc = static_cast<Word>(crc << 8 ^ kTable[crc >> (kBits - 8) ^ byte]);
        return crc == 0;
    }

private:
    static constexpr int kBits = std::numeric_limits<Word>::digits;
    static constexpr std::array<Word, 256> kTable = [] {
        std::array<Word, 256> table{};
        for (size_t byte = 0; byte < table.size(); ++byte) {
            auto crc = static_cast<Word>(byte << (kBits - 8));
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<Word>(crc << 1 ^ (crc >> (kBits - 1) != 0 ? kPolynomial : 0));
            table[byte] = crc;
        }
        return table;
    }();
};

/// The CRC_32 of ISO/IEC 13818-1 annex A.
inline bool IsCrc32Valid(common::Bytes bytes) {
    return Crc<uint32_t, 0x04C11DB7>::IsValid(bytes);
}

/// The CRC-16 of ITU-T V.41.
inline bool IsCrc16Valid(common::Bytes bytes) {
    return Crc<uint16_t, 0x1021>::IsValid(bytes);
}

}  // namespace SPL
