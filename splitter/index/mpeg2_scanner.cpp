/*
 * Walks the start codes of MPEG video up to the first picture header and describes that picture,
 * which ends the interest in its PES packet. Sequence and group headers passed on the way leave
 * flags that outlive the call, because their picture may come in a later piece. The picture takes
 * the flags with it and leaves none for the next.
 */
#include <utility>

#include "common/start_code.h"
#include "splitter/index/picture_scanner.h"
#include "splitter/index/stream_index.h"

namespace splitter {
namespace {

/// ISO/IEC 13818-2 6.2.3 and table 6-1.
class Mpeg2Scanner final : public PictureScanner {
public:
    ScanResult scan(common::Bytes bytes) override {
        constexpr uint8_t kPictureCode = 0x00, kSequenceHeaderCode = 0xB3, kGroupCode = 0xB8;
        for (size_t at = 0;; at += common::kStartCodePrefixSize) {
            at += common::find_start_code_prefix(bytes.subspan(at));
            if (at == bytes.size()) return {without_possible_prefix(bytes)};
            common::ByteCursor header(bytes.subspan(at + common::kStartCodePrefixSize));
            const uint8_t code = header.u8();
            const uint16_t fields = header.u16();
            // The code or its two bytes of fields have not all arrived. The prefix stays
            // unconsumed, so the header is read again whole, and no flag has been set from half of
            // it.
            if (header.overrun()) return {at};
            if (code == kPictureCode) return {at, describe(fields), true};
            if (code == kSequenceHeaderCode) flags_ |= KV_AU_SEQUENCE_START;
            if (code == kGroupCode) flags_ |= KV_AU_GOP_START;
        }
    }

    bool awaits_picture() const override { return flags_ != 0; }

private:
    Picture describe(uint16_t fields) {
        const auto temporal_reference = static_cast<uint16_t>(fields >> 6);
        const auto picture_coding_type = static_cast<uint8_t>(fields >> 3 & 7);
        // Must come before the exchange below, or the flag would go to the next picture. Fields of
        // 0x0048 give temporal reference 1 and type 1.
        if (picture_coding_type == KV_PICTURE_I) flags_ |= KV_AU_IDR;
        return {picture_coding_type, temporal_reference, std::exchange(flags_, uint8_t{0})};
    }

    uint8_t flags_ = 0;
};

}  // namespace

common::HostPtr<PictureScanner> make_mpeg2_scanner(const common::Host& host) {
    return host.make<Mpeg2Scanner>(kNoIndexMessage);
}

}  // namespace splitter
