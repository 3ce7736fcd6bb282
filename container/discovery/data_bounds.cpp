/*
 * Narrows an input to the part that holds data by skipping leading zeros, sampling trailing zeros
 * in large inputs and stepping over an ID3v2 tag. The zero searches share one counting function
 * and move the reader, so callers cannot count on its position afterwards.
 */
#include "container/discovery/data_bounds.h"

#include <algorithm>

namespace container {
namespace {

using common::Bytes;

constexpr size_t kWordSize = 4;
/// Fewer leading zeros than this may belong to the first start code.
constexpr int64_t kMinLeadingPadding = 5;
constexpr int64_t kMaxUntrimmedSize = 10 * common::kMiB;

size_t count_leading_zeros(Bytes bytes) {
    constexpr uint8_t kZeros[256] = {};
    size_t at = 0;
    while (bytes.size() - at >= sizeof kZeros && std::equal(kZeros, std::end(kZeros), &bytes[at])) at += sizeof kZeros;
    while (at < bytes.size() && bytes[at] == 0) ++at;
    return at;
}

bool is_all_zero(Reader& reader, int64_t begin, int64_t end) {
    // A failed seek counts as not zero, so that unreadable parts are not trimmed.
    return go_to(reader, begin) && !find_pattern(reader, 1, end - 1, count_leading_zeros);
}

/// A recorder may have reserved gigabytes, so the padding is sampled by windows and not read through.
int64_t trim_trailing_zeros(Reader& reader, DataBounds data) {
    constexpr int64_t kGlance = 4 * common::kKiB;
    constexpr int64_t kMaxSamples = 100;
    const auto window = static_cast<int64_t>(reader.buffer_size());
    const auto is_padding = [&](int64_t position) {
        return is_all_zero(reader, std::max(position, data.start), std::min(position + window, data.end));
    };
    // The small glance at the end comes first, which spares most inputs without padding the read
    // of a full window.
    if (!is_padding(data.end - std::min(kGlance, window)) || !is_padding(data.end - window)) return data.end;

    // At most about a hundred samples are taken: an end at 1000 MB gives steps of 10 MB, unless
    // the window is larger.
    const int64_t step = std::max(data.end / kMaxSamples, window);
    int64_t position = data.end - step;
    while (position > data.start && is_padding(position)) position -= step;
    // The walk back stopped at a window with data or at the start. From there the search goes
    // forward window by window to the first that is all zero, so the end lands inside the padding
    // and not in the data.
    position = std::max(position, data.start) + window;
    while (position < data.end && !is_padding(position)) position += window;
    return std::min(position, data.end);
}

}  // namespace

std::optional<DataBounds> find_data_bounds(Reader& reader, int64_t size, int64_t limit) {
    const Bytes head = peek_at(reader, 0, kWordSize);
    // Input shorter than a word skips the zero test and counts as data.
    if (head.empty() || (head.size() >= kWordSize && !skip_zero_words(reader, limit))) return std::nullopt;
    DataBounds data{reader.position() < kMinLeadingPadding ? 0 : reader.position(), size};
    if (size > kMaxUntrimmedSize) data.end = trim_trailing_zeros(reader, data);
    return data;
}

bool skip_zero_words(Reader& reader, int64_t limit) {
    return find_pattern(reader, kWordSize, limit, [](Bytes bytes) {
        // Turns a count of zeros into the first offset whose four bytes are not all zero: 10 zeros
        // give 7, and fewer than 4 give 0.
        return std::max(count_leading_zeros(bytes), kWordSize - 1) - (kWordSize - 1);
    });
}

int64_t skip_id3_tag(Reader& reader, int64_t start) {
    constexpr int64_t kHeaderSize = 10;
    common::ByteCursor header(peek_at(reader, start, kHeaderSize));
    const uint32_t identifier = header.u24();
    const uint8_t major_version = header.u8();
    const uint8_t revision = header.u8();
    header.skip(1);
    const uint32_t synchsafe = header.u32();
    if (header.overrun() || identifier != common::fourcc("ID3")) return start;
    if (major_version == 0xFF || revision == 0xFF || (synchsafe & 0x80808080) != 0) return start;

    int64_t size = 0;
    // Each byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257, and the 10 header bytes are
    // added on top.
    for (int shift = 24; shift >= 0; shift -= 8) size = size << 7 | (synchsafe >> shift & 0x7F);
    return start + kHeaderSize + size;
}

}  // namespace container
