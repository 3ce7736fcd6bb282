// The two packets of private stream 2 that open every video object unit (VOBU) of a DVD.
#pragma once

#include <algorithm>
#include <optional>

#include "common/bytes.h"
#include "container/mpeg/pes.h"

namespace container {

constexpr int64_t kDvdSectorSize = 2048;

constexpr int64_t sector_start(int64_t position) {
    return position - position % kDvdSectorSize;
}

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

/// A view of a PCI.
class Pci {
public:
    explicit constexpr Pci(common::Bytes data) : data_(data) {}

    /// When the VOBU's first picture is presented, in ticks.
    constexpr int64_t start_time() const { return common::read_be32(&data_[12]) * common::kTicksPerTimestamp; }
    /// The video ends before the VOBU does, and its last picture stays.
    constexpr bool ends_sequence_early() const { return vobu_se_e_ptm() != 0 && vobu_se_e_ptm() != vobu_e_ptm(); }

private:
    constexpr uint32_t vobu_e_ptm() const { return common::read_be32(&data_[16]); }
    constexpr uint32_t vobu_se_e_ptm() const { return common::read_be32(&data_[20]); }

    common::Bytes data_;
};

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

    /// Whether the synchronisation information names any packet of audio.
    constexpr bool has_audio() const {
        return std::ranges::any_of(data_.subspan(0x192, 18), [](uint8_t byte) { return byte != 0; });
    }
    /// Nothing at the end of the cell.
    constexpr std::optional<uint32_t> next_vobu() const { return pointer_at(0x13A); }
    /// The farthest VOBU of the cell that is said to lie well within so many ticks from this one, or else the next.
    constexpr std::optional<uint32_t> vobu_within(int64_t time) const {
        constexpr int kHalfSeconds[] = {240, 120, 60, 20, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
        for (size_t index = 0; index < std::size(kHalfSeconds); ++index) {
            const std::optional<uint32_t> pointer = pointer_at(0xEE + 4 * index);
            if (pointer && kHalfSeconds[index] < time / (common::kTicksPerSecond / 2)) return pointer;
        }
        return next_vobu();
    }

private:
    constexpr std::optional<uint32_t> pointer_at(size_t offset) const {
        constexpr uint32_t kNone = 0x3FFFFFFF;
        const uint32_t sectors = common::read_be32(&data_[offset]) & kNone;
        return sectors != kNone ? std::optional(sectors) : std::nullopt;
    }
    constexpr uint8_t vobu_sml_cat() const { return data_[32]; }

    common::Bytes data_;
};

}  // namespace container
