#include <tuple>
#include <utility>

#include "common/start_code.h"
#include "splitter/index/h264_picture_order.h"
#include "splitter/index/picture_scanner.h"
#include "splitter/index/stream_index.h"

namespace splitter {
namespace {

using common::Bytes;
using common::kStartCodePrefixSize;
using h264::BitstreamReader;
using h264::NalType;
using h264::SliceHeader;

/// What all slices of a picture have in common: ITU-T H.264 7.4.1.2.4.
auto identity_of(const SliceHeader& slice) {
    return std::tie(slice.frame_num, slice.field_pic_flag, slice.bottom_field_flag, slice.is_reference,
                    slice.pic_order_cnt_lsb, slice.delta_pic_order_cnt_bottom, slice.delta_pic_order_cnt, slice.is_idr,
                    slice.idr_pic_id);
}

bool is_second_field(const SliceHeader& first, const SliceHeader& slice) {
    return slice.field_pic_flag && slice.bottom_field_flag != first.bottom_field_flag &&
           slice.frame_num == (first.resets_references ? 0 : first.frame_num);
}

uint8_t picture_type_of(h264::SliceType type) {
    using enum h264::SliceType;
    return type == b ? KV_PICTURE_B : type == p || type == sp ? KV_PICTURE_P : KV_PICTURE_I;
}

/// A pair of fields is one picture, described by the first. Scanning goes on to the second, in whichever packet it
/// lies.
class H264Scanner final : public PictureScanner {
public:
    ScanResult scan(Bytes bytes) override {
        for (size_t at = common::find_start_code_prefix(bytes); at < bytes.size();) {
            const Bytes rest = bytes.subspan(at + kStartCodePrefixSize);
            const Bytes unit = rest.first(common::find_start_code_prefix(rest));
            BitstreamReader bits(unit, BitstreamReader::Escaping::nal_unit);
            ScanResult result = take_nal_unit(bits);
            if (bits.RanOut() && unit.size() == rest.size()) return {at};
            result.consumed = at + kStartCodePrefixSize;
            if (result.picture || result.is_finished) return result;
            at = result.consumed + unit.size();
        }
        return {without_possible_prefix(bytes)};
    }

    bool awaits_picture() const override { return follows_sps_; }

private:
    ScanResult take_nal_unit(BitstreamReader& bits) {
        const bool forbidden_zero_bit = bits.ReadFlag();
        const bool is_reference = bits.ReadBits(2) != 0;
        const auto type = static_cast<NalType>(bits.ReadBits(5));
        if (!bits.Require(!forbidden_zero_bit)) return {};
        switch (type) {
            case NalType::sps:
                if (sets_.parse_sps(bits)) follows_sps_ = follows_header_ = true;
                break;
            case NalType::pps: follows_header_ |= sets_.parse_pps(bits); break;
            case NalType::delimiter: follows_header_ = true; break;
            case NalType::slice:
            case NalType::partition_a:
            case NalType::idr_slice:
                if (const auto slice = sets_.parse_slice_header(bits, {type, is_reference})) return take_slice(*slice);
                break;
        }
        return {};
    }

    ScanResult take_slice(const SliceHeader& slice) {
        if (!std::exchange(follows_header_, false) && identity_of(slice) == identity_of(previous_)) return {};
        const int32_t order = order_.next(slice);
        const bool completes_frame = awaits_second_field_ && is_second_field(previous_, slice);
        awaits_second_field_ = slice.field_pic_flag && !completes_frame;
        previous_ = slice;
        if (completes_frame) return {.is_finished = true};

        Picture picture{picture_type_of(slice.slice_type), static_cast<uint16_t>(order)};
        if (std::exchange(follows_sps_, false)) picture.flags |= KV_AU_SEQUENCE_START | KV_AU_GOP_START;
        if (order == 0) picture.flags |= KV_AU_GOP_START;
        if (slice.is_idr) picture.flags |= KV_AU_IDR;
        return {.picture = picture, .is_finished = !awaits_second_field_};
    }

    h264::ParameterSets sets_;
    h264::PictureOrder order_;
    SliceHeader previous_;
    /// Since the last frame or first field.
    bool follows_sps_ = false;
    /// A parameter set or a delimiter has come since the last slice.
    bool follows_header_ = false;
    bool awaits_second_field_ = false;
};

}  // namespace

common::HostPtr<PictureScanner> make_h264_scanner(const common::Host& host) {
    return host.make<H264Scanner>(kNoIndexMessage);
}

}  // namespace splitter
