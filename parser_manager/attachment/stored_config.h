#pragma once

#include <vector>

#include "parser_manager/records.h"

namespace parser_manager {

/// A stream's configuration with a start code behind it, so that its last header ends as it did in the stream.
inline std::vector<uint8_t> TerminatedConfig(const init_struct& format) {
    std::vector<uint8_t> bytes(format.Config().begin(), format.Config().end());
    for (uint8_t byte : {0x00, 0x00, 0x01, 0xFF}) bytes.push_back(byte);
    return bytes;
}

}  // namespace parser_manager
