#pragma once

#include <optional>

#include "container/input/reader.h"
#include "container/input/search.h"
#include "container/mpeg/pes.h"

namespace container {

/// A pack header or a packet of a system or program stream, from its start code on.
struct SystemPacket {
    /// All of it, unless the input ends first; a packet has at least its length field.
    common::Bytes bytes;
    int64_t position;
    /// Set for a pack header.
    std::optional<PackHeader> pack;

    uint8_t stream_id() const { return stream_id_of(bytes); }
    /// The reader is moved by its user, who may find a packet to be false and go on after its start code.
    void consume(Reader& reader) const { reader.consume(bytes.size()); }
};

/// What becomes of a packet that the bytes at hand end inside, when its rest may yet follow.
enum class CutPacket : uint8_t {
    wait,
    /// It is taken as far as the bytes go, which may end inside its header.
    take,
};

/// Moves to the next pack header or packet that begins at or before `last`, and has it buffered. Other start codes
/// are passed over. Nothing at the end of the data, on a failure, or when the rest of the packet is waited for.
std::optional<SystemPacket> peek_system_packet(Reader& reader, int64_t last = kNoLimit,
                                               CutPacket cut = CutPacket::wait);

}  // namespace container
