// The transport packet of ISO/IEC 13818-1 2.4.3.2.
#pragma once

#include <algorithm>

#include "common/bytes.h"
#include "common/clock.h"

namespace container {

constexpr size_t kTsPacketSize = 188;
constexpr size_t kTsHeaderSize = 4;
constexpr size_t kTsMaxPayloadSize = kTsPacketSize - kTsHeaderSize;
constexpr uint8_t kTsSyncByte = 0x47;
constexpr size_t kPidCount = 8192;
constexpr uint16_t kNullPid = 0x1FFF;

/// A program_clock_reference field.
struct ClockReference {
    static constexpr size_t kSize = 6;

    explicit constexpr ClockReference(const uint8_t* field)
        : base(uint64_t{common::read_be32(field)} << 1 | field[4] >> 7),
          extension(common::read_be16(field + 4) & 0x1FF) {}

    constexpr int64_t ticks() const { return static_cast<int64_t>(base) * common::kTicksPerTimestamp + extension; }

    uint64_t base;
    uint16_t extension;
};

/// A view that decodes each field when it is asked for. The packet may be cut short by the end of the input, but its
/// header is whole.
class TsPacket {
public:
    explicit constexpr TsPacket(common::Bytes bytes) : bytes_(common::take(bytes, kTsPacketSize)) {}

    constexpr common::Bytes bytes() const { return bytes_; }

    constexpr bool transport_error_indicator() const { return (bytes_[1] & 0x80) != 0; }
    constexpr bool payload_unit_start_indicator() const { return (bytes_[1] & 0x40) != 0; }
    constexpr bool transport_priority() const { return (bytes_[1] & 0x20) != 0; }
    constexpr uint16_t pid() const { return common::read_be16(&bytes_[1]) & kNullPid; }
    constexpr uint8_t transport_scrambling_control() const { return bytes_[3] >> 6; }
    constexpr uint8_t adaptation_field_control() const { return bytes_[3] >> 4 & 3; }
    constexpr uint8_t continuity_counter() const { return bytes_[3] & 15; }

    /// False when the adaptation field claims more than the packet has. Such a packet has no payload.
    constexpr bool is_sound() const { return payload_offset() <= kTsPacketSize; }

    /// The bytes after adaptation_field_length.
    constexpr common::Bytes adaptation_field() const {
        if (!has_adaptation_field() || !is_sound()) return {};
        return common::drop(common::take(bytes_, payload_offset()), kTsHeaderSize + 1);
    }

    /// In ticks; kNoTime when the packet carries none.
    constexpr int64_t pcr() const {
        constexpr uint8_t kPcrFlag = 0x10;
        const common::Bytes field = adaptation_field();
        if (field.size() <= ClockReference::kSize || (field[0] & kPcrFlag) == 0) return common::kNoTime;
        return ClockReference(&field[1]).ticks();
    }

    constexpr size_t payload_offset() const {
        return has_adaptation_field() ? kTsHeaderSize + 1 + bytes_[kTsHeaderSize] : kTsHeaderSize;
    }
    /// Empty in a packet that says it has none, whatever bytes follow its adaptation field. Written so that the packets
    /// without a field, most of all, take one test.
    constexpr common::Bytes payload() const {
        constexpr uint8_t kPayloadFlag = 0x10;
        if (!has_adaptation_field()) return common::drop(bytes_, kTsHeaderSize);
        if ((bytes_[3] & kPayloadFlag) == 0) return {};
        return common::drop(bytes_, payload_offset());
    }

private:
    constexpr bool has_adaptation_field() const { return (bytes_[3] & 0x20) != 0 && bytes_.size() > kTsHeaderSize; }

    common::Bytes bytes_;
};

}  // namespace container
