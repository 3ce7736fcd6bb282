// The two packets of private stream 2 that open every video object unit (VOBU) of a DVD.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "container/mpeg/pes.h"

namespace container {

constexpr int64_t kDvdSectorSize = 2048;

/// The values are the substream ids: presentation control information and data search information.
enum class NavKind : uint8_t { pci = 0, dsi = 1 };

constexpr size_t kPciSize = 979;
constexpr size_t kDsiSize = 1017;

struct NavPacket {
    NavKind kind;
    /// The bytes after the substream id: kPciSize or kDsiSize of them.
    common::Bytes data;
};

/// Takes a packet of private stream 2 from its start code on. Nothing when it is neither of the two, or is cut.
constexpr std::optional<NavPacket> decode_nav_packet(common::Bytes packet) {
    if (packet.size() <= kPesPrefixSize || packet.size() != packet_size_of(packet)) return std::nullopt;
    const NavPacket nav{static_cast<NavKind>(packet[kPesPrefixSize]), packet.subspan(kPesPrefixSize + 1)};
    if (nav.kind == NavKind::pci && nav.data.size() == kPciSize) return nav;
    if (nav.kind == NavKind::dsi && nav.data.size() == kDsiSize) return nav;
    return std::nullopt;
}

/// A view of a DSI. Its addresses count in sectors from the pack that holds it.
class Dsi {
public:
    explicit constexpr Dsi(common::Bytes data) : data_(data) {}

    constexpr bool is_interleaved() const { return (vobu_sml_cat() & 0x40) != 0; }
    constexpr bool starts_unit() const { return (vobu_sml_cat() & 0x20) != 0; }
    constexpr bool ends_unit() const { return (vobu_sml_cat() & 0x10) != 0; }
    /// The last sector of this interleaved unit.
    constexpr uint32_t ilvu_ea() const { return common::read_be32(&data_[34]); }
    /// The first sector of the same angle's next interleaved unit.
    constexpr uint32_t nxt_ilvu_sa() const { return common::read_be32(&data_[38]); }

private:
    constexpr uint8_t vobu_sml_cat() const { return data_[32]; }

    common::Bytes data_;
};

}  // namespace container
