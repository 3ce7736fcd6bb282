// Finds the first picture in the payload of a video PES packet, as that arrives in pieces.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "common/host.h"

namespace splitter {

/// The fields of an index entry that describe its picture.
struct Picture {
    uint8_t type = 0;
    uint16_t order = 0xFFFF;
    uint8_t flags = 0;
};

struct ScanResult {
    /// The bytes that have been dealt with. The others are to be presented again, with more behind them.
    size_t consumed = 0;
    std::optional<Picture> picture;
    /// The rest of the PES packet is of no interest.
    bool is_finished = false;
};

class PictureScanner {
public:
    virtual ~PictureScanner() = default;

    /// Stops at the first picture that begins in the bytes.
    virtual ScanResult scan(common::Bytes bytes) = 0;
    /// Whether the headers that open a sequence or a group have been seen, but not their picture.
    virtual bool awaits_picture() const = 0;
};

/// Where scanning resumes when there is no further start code: the last bytes may begin one.
constexpr size_t without_possible_prefix(common::Bytes bytes) {
    return bytes.size() < 2 ? 0 : bytes.size() - 2;
}

common::HostPtr<PictureScanner> make_mpeg2_scanner(const common::Host& host);
common::HostPtr<PictureScanner> make_h264_scanner(const common::Host& host);

}  // namespace splitter
