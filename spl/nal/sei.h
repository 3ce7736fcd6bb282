#pragma once

#include "spl/base/bitstream_reader.h"

namespace SPL_NAL {

/// The payload types that mean the same in H.264 and HEVC.
enum SeiPayloadType : uint32_t {
    kBufferingPeriod = 0,
    kPicTiming = 1,
    kUserDataUnregistered = 5,
    kRecoveryPoint = 6,
};

/// A payloadType or a payloadSize: the sum of bytes up to the first that is not 0xFF.
inline uint32_t ReadSeiNumber(SPL::BitstreamReader& reader) {
    constexpr uint32_t kExtensionByte = 0xFF;
    uint32_t sum = 0;
    for (uint32_t byte = kExtensionByte; byte == kExtensionByte && reader.Require(sum <= INT32_MAX); sum += byte)
        byte = reader.ReadBits(8);
    return sum;
}

/// sei_rbsp (ITU-T H.264 7.3.2.3, H.265 7.3.2.4), from the first bit after the NAL unit header.
///
/// Calls `on_message(uint32_t type, BitstreamReader& payload)` with a reader of its own, whose faults do not matter to
/// the walk. The walk ends at the trailing bits, at an empty message, or when `on_message` answers false.
template <typename OnMessage>
void ReadSeiMessages(SPL::BitstreamReader& reader, OnMessage&& on_message) {
    constexpr uint32_t kTrailingBits = 0x80;
    while (reader.PeekBits(8) != kTrailingBits) {
        const uint32_t type = ReadSeiNumber(reader);
        const uint64_t size = ReadSeiNumber(reader);
        SPL::BitstreamReader payload = reader;
        reader.SkipBits(8 * size);
        if (!reader.IsOk() || size == 0 || !on_message(type, payload)) return;
    }
}

}  // namespace SPL_NAL
