/*
 * Turns groups of AES3 sample pairs into plain sample bytes, and reads the marks of a data burst.
 * Both converters go through rewrite, which picks a loop of fixed sample size, and they differ
 * only in the layout type that writes each pair. The two detection functions look at no more than
 * the first two groups and find nothing when the data is shorter. No state is kept between calls.
 */
#include "common/aes3.h"

#include <array>
#include <cstring>

namespace common {
namespace {

constexpr uint32_t kFlagBits = 4;
constexpr size_t kPreambleGroups = 2;

constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> table{};
    // Each entry builds on that of byte >> 1, which is already filled in: entry 3 is 0xC0, so
    // entry 6 is 0xC0 >> 1, or 0x60.
    for (size_t byte = 0; byte < table.size(); ++byte) table[byte] = table[byte >> 1] >> 1 | (byte & 1) << 7;
    return table;
}();

struct Group {
    uint32_t first;
    uint32_t second;
    /// The C bit of the first sample.
    bool channel_status;
};

/// The bits lie in the order in which AES3 sends them, the least significant first.
constexpr Group read_group(const uint8_t* bytes, uint32_t bits) {
    // At 20 bits a group is 6 bytes: the first sample in bits 0 to 19, its flags in 20 to 23 with
    // C at 22, and the second sample in bits 24 to 43.
    uint64_t group = 0;
    for (size_t at = 0; at < aes3_group_size(bits); ++at) group |= uint64_t{kReversedBits[bytes[at]]} << 8 * at;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    return {.first = static_cast<uint32_t>(group & mask),
            .second = static_cast<uint32_t>(group >> (bits + kFlagBits) & mask),
            .channel_status = (group >> (bits + 2) & 1) != 0};
}

std::optional<std::array<Group, kPreambleGroups>> read_first_groups(Bytes words, uint32_t bits) {
    if (bits == 0 || words.size() < kPreambleGroups * aes3_group_size(bits)) return std::nullopt;
    return std::array{read_group(words.data(), bits), read_group(&words[aes3_group_size(bits)], bits)};
}

struct PackedBigEndian {
    static uint8_t* write(Group group, uint32_t bits, uint8_t* out) {
        // Two samples always fill whole bytes. At 20 bits, 0xABCDE and 0x12345 become AB CD E1 23
        // 45.
        const uint64_t pair = uint64_t{group.first} << bits | group.second;
        for (uint32_t left = 2 * bits; left > 0; left -= 8) *out++ = static_cast<uint8_t>(pair >> (left - 8));
        return out;
    }
};

struct PaddedLittleEndian {
    static uint8_t* write(Group group, uint32_t bits, uint8_t* out) {
        const uint32_t padding = bits % 8;
        // At 20 bits the padding is 4, so 0xABCDE becomes 0xABCDE0 and is written as E0 CD AB.
        const uint64_t pair = (uint64_t{group.second} << (bits + padding) | group.first) << padding;
        for (uint32_t done = 0; done < 2 * (bits + padding); done += 8) *out++ = static_cast<uint8_t>(pair >> done);
        return out;
    }
};

template <typename Layout, uint32_t kBits>
size_t rewrite_groups(Bytes words, MutableBytes out) {
    constexpr size_t kSize = aes3_group_size(kBits);
    uint8_t* next = out.data();
    // Works in place because a group is read whole before its samples are written, and these never
    // take more bytes than the group did. A partial group at the end is dropped.
    for (; words.size() >= kSize; words = words.subspan(kSize))
        next = Layout::write(read_group(words.data(), kBits), kBits, next);
    return static_cast<size_t>(next - out.data());
}

template <typename Layout>
size_t rewrite(Bytes words, uint32_t bits, size_t skipped_groups, MutableBytes out) {
    const Bytes groups = drop(words, skipped_groups * aes3_group_size(bits));
    if (bits == 16) return rewrite_groups<Layout, 16>(groups, out);
    if (bits == 20) return rewrite_groups<Layout, 20>(groups, out);
    if (bits == 24) return rewrite_groups<Layout, 24>(groups, out);
    // Here the preamble is not skipped either. The ranges may overlap, so memcpy would not do.
    if (!words.empty()) std::memmove(out.data(), words.data(), words.size());
    return words.size();
}

}  // namespace

size_t unpack_aes3_samples(Bytes words, uint32_t bits, bool skip_preamble, MutableBytes out) {
    return rewrite<PackedBigEndian>(words, bits, skip_preamble ? kPreambleGroups : 0, out);
}

size_t convert_aes3_frame(Bytes words, uint32_t bits, MutableBytes out) {
    return rewrite<PaddedLittleEndian>(words, bits, 0, out);
}

bool is_aes3_data(Bytes words, uint32_t bits) {
    // The first two bits of a channel status block: professional use, and not linear PCM.
    const auto groups = read_first_groups(words, bits);
    return groups && (*groups)[0].channel_status && (*groups)[1].channel_status;
}

std::optional<BurstPreamble> decode_burst_preamble(Bytes words, uint32_t bits) {
    // The sync words of the shorter modes are the low bits of these.
    constexpr uint32_t kPa = 0x96F872;
    constexpr uint32_t kPb = 0xA54E1F;
    const auto groups = read_first_groups(words, bits);
    if (!groups) return std::nullopt;
    const auto& [sync, info] = *groups;
    const uint32_t mask = (1U << bits) - 1;
    if (sync.first != (kPa & mask) || sync.second != (kPb & mask)) return std::nullopt;
    // The fields of Pc belong in the upper 16 bits of the word. When the bits below are in use, they begin there.
    const uint32_t reserved = info.first & mask >> 16;
    // At 20 bits, 0x00010 has its low four bits clear and is shifted down to 1, while 0x00001 has
    // them in use and is taken as it is.
    const uint32_t burst_info = reserved != 0 ? info.first : info.first >> (bits - 16);
    return BurstPreamble{.data_type = burst_info & 0x1F, .length_code = info.second};
}

}  // namespace common
