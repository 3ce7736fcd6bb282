#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

/// The bytes that pairs of hexadecimal digits stand for. Spaces between pairs are passed over.
inline std::vector<uint8_t> from_hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    for (size_t at = 0; (at = text.find_first_not_of(' ', at)) != text.npos; at += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(at, 2)), nullptr, 16)));
    return bytes;
}

}  // namespace test
