// The descriptors of ISO/IEC 13818-1 2.6, and those of DVB and SCTE that say what a stream is.
#pragma once

#include <vector>

#include "common/bytes.h"

namespace container {

/// The bytes of a descriptor loop.
using DescriptorLoop = std::vector<uint8_t>;

enum class DescriptorTag : uint8_t {
    hierarchy = 0x04,
    registration = 0x05,
    private_data_indicator = 0x0F,
    mpeg4_audio = 0x1C,
    dvd_audio = 0x40,
    stream_identifier = 0x52,
    ac3 = 0x6A,
    enhanced_ac3 = 0x7A,
    cue_identifier = 0x8A,
};

struct Descriptor {
    DescriptorTag tag;
    common::Bytes body;

    /// The format_identifier of a registration descriptor; 0 for every other.
    constexpr uint32_t registration() const {
        return tag == DescriptorTag::registration ? common::ByteCursor(body).u32() : 0;
    }

    /// Whether this marks the LPCM of a DVD in a program stream map.
    constexpr bool is_dvd_lpcm() const {
        common::ByteCursor text(body);
        return tag == DescriptorTag::dvd_audio && text.u32() == common::fourcc("DVDA") &&
               text.u32() == common::fourcc("LPCM") && text.left() == 0;
    }
};

/// The descriptors of a loop, up to the first that runs past its end. They point into the loop.
inline std::vector<Descriptor> descriptors_of(common::Bytes loop) {
    std::vector<Descriptor> descriptors;
    for (common::ByteCursor cursor(loop);;) {
        const auto tag = static_cast<DescriptorTag>(cursor.u8());
        const common::Bytes body = cursor.bytes(cursor.u8());
        if (cursor.overrun()) return descriptors;
        descriptors.push_back({tag, body});
    }
}

}  // namespace container
