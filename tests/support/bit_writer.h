// Builds the bytes of headers and units that no encoder at hand would make.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace test {

using Data = std::vector<uint8_t>;

inline Data& operator+=(Data& data, const Data& more) {
    data.insert(data.end(), more.begin(), more.end());
    return data;
}

/// The pieces, one after the other.
inline Data join(const std::vector<Data>& pieces) {
    Data data;
    for (const Data& piece : pieces) data += piece;
    return data;
}

inline Data repeat(const Data& piece, size_t count) {
    Data data;
    for (data.reserve(piece.size() * count); count > 0; --count) data += piece;
    return data;
}

inline Data ascii(std::string_view text) {
    return {text.begin(), text.end()};
}

/// Bytes that hold no start code and no sync word.
inline Data filler(size_t size) {
    return Data(size, 0x55);
}

inline Data start_code(uint8_t code) {
    return {0, 0, 1, code};
}

/// Writes fields most significant bit first. The last byte is filled up with zeros.
class BitWriter {
public:
    BitWriter& bits(unsigned count, uint64_t value) {
        while (count-- > 0) flag(count < 64 && (value >> count & 1) != 0);
        return *this;
    }

    BitWriter& flag(bool value) {
        if (size_ % 8 == 0) data_.push_back(0);
        data_.back() |= value << (7 - size_++ % 8);
        return *this;
    }

    BitWriter& u8(uint64_t value) { return bits(8, value); }
    BitWriter& u16(uint64_t value) { return bits(16, value); }
    BitWriter& u32(uint64_t value) { return bits(32, value); }

    BitWriter& bytes(const Data& data) {
        for (uint8_t byte : data) u8(byte);
        return *this;
    }

    /// The Exp-Golomb codes of ITU-T H.264 9.1.
    BitWriter& ue(uint64_t value) { return bits(2 * static_cast<unsigned>(std::bit_width(value + 1)) - 1, value + 1); }
    BitWriter& se(int64_t value) { return ue(static_cast<uint64_t>(value > 0 ? 2 * value - 1 : -2 * value)); }

    BitWriter& align() { return bits(static_cast<unsigned>((8 - size_ % 8) % 8), 0); }
    BitWriter& rbsp_trailing_bits() { return flag(true).align(); }

    /// Keeps the first `count` bits.
    BitWriter& truncate(size_t count) {
        data_.resize((count + 7) / 8);
        if (count % 8 != 0) data_.back() &= static_cast<uint8_t>(0xFF00 >> count % 8);
        size_ = count;
        return *this;
    }

    size_t bit_count() const { return size_; }
    Data data() const { return data_; }

private:
    Data data_;
    size_t size_ = 0;
};

/// Inserts the emulation prevention bytes of H.264, HEVC and VC-1.
inline Data escape(const Data& rbsp) {
    Data data;
    int zeros = 0;
    for (uint8_t byte : rbsp) {
        if (zeros >= 2 && byte <= 3) {
            data.push_back(3);
            zeros = 0;
        }
        data.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return data;
}

/// A NAL unit behind a four-byte start code.
inline Data nal_unit(const Data& header, const Data& rbsp) {
    return join({{0, 0, 0, 1}, header, escape(rbsp)});
}

}  // namespace test
