#include <array>
#include <optional>
#include <utility>

#include "common/start_code.h"
#include "spl/h264/state_slices.h"
#include "splitter/index/picture_scanner.h"
#include "splitter/index/stream_index.h"

namespace splitter {
namespace {

using common::Bytes;
using SPL_H264::H264HdrSlice;
using SPL_H264::NalType;

/// By slice_type modulo 5, as table 7-6 repeats itself.
uint8_t picture_type_of(const H264HdrSlice& slice) {
    constexpr std::array<uint8_t, 5> kPictureTypes = {KV_PICTURE_P, KV_PICTURE_B, KV_PICTURE_I, KV_PICTURE_P,
                                                      KV_PICTURE_I};
    return kPictureTypes[static_cast<size_t>(slice.slice_type) % kPictureTypes.size()];
}

/// A pair of fields is one picture, described by the first. Scanning goes on to the second, in whichever packet it
/// lies.
class H264Scanner final : public PictureScanner {
public:
    ScanResult scan(Bytes bytes) override {
        for (size_t at = common::find_start_code_prefix(bytes); at < bytes.size();) {
            const Bytes rest = bytes.subspan(at + common::kStartCodePrefixSize);
            const size_t size = common::find_start_code_prefix(rest);
            // With the next start code, when it has come, which tells that the unit is whole.
            const bool is_whole = size != rest.size();
            const Bytes unit = bytes.subspan(at, common::kStartCodePrefixSize * (is_whole ? 2 : 1) + size);
            std::optional<ScanResult> taken = take_nal_unit(unit);
            if (!taken && !is_whole) return {at};
            ScanResult result = taken.value_or(ScanResult{});
            result.consumed = at + common::kStartCodePrefixSize;
            if (result.picture || result.is_finished) return result;
            at = result.consumed + size;
        }
        return {without_possible_prefix(bytes)};
    }

    bool awaits_picture() const override { return follows_sps_; }

private:
    /// Nothing when the unit ends too soon, which it may only do where the bytes end.
    std::optional<ScanResult> take_nal_unit(Bytes unit) {
        if (!SPL_NAL::HasNalHeader(unit)) return std::nullopt;
        bool is_cut = false;
        switch (SPL_H264::NalTypeOf(unit)) {
            case NalType::sps:
                if (sets_.sps.Parse(unit)) follows_sps_ = follows_header_ = true;
                is_cut = sets_.sps.NeedMoreData();
                break;
            case NalType::pps:
                follows_header_ |= sets_.pps.Parse(unit) != nullptr;
                is_cut = sets_.pps.NeedMoreData();
                break;
            case NalType::delimiter: follows_header_ = true; break;
            case NalType::slice:
            case NalType::partition_a:
            case NalType::idr_slice:
                if (slice_.Parse(unit, sets_, /*reads_partition_a=*/true)) return take_slice();
                is_cut = slice_.NeedMoreData();
                break;
            default: break;
        }
        return is_cut ? std::nullopt : std::optional<ScanResult>(std::in_place);
    }

    ScanResult take_slice() {
        slice_.follows_delimiter_or_sei = std::exchange(follows_header_, false);
        slices_.UpdateAccessUnit(slice_);
        if (!slices_.StartsFrameOrField()) return {};
        if (!slices_.IsNewPicture()) return {.is_finished = true};

        const int32_t order = slices_.GetPicOrderCnt();
        Picture picture{picture_type_of(slice_), static_cast<uint16_t>(order)};
        if (std::exchange(follows_sps_, false)) picture.flags |= KV_AU_SEQUENCE_START | KV_AU_GOP_START;
        if (order == 0) picture.flags |= KV_AU_GOP_START;
        if (slice_.IsIdr()) picture.flags |= KV_AU_IDR;
        return {.picture = picture, .is_finished = !slice_.field_pic_flag};
    }

    SPL_H264::ParameterSets sets_;
    H264HdrSlice slice_;
    SPL_H264::H264StateSlices slices_{SPL_H264::H264StateSlices::Rules::recording};
    /// Since the last frame or first field.
    bool follows_sps_ = false;
    /// A parameter set or a delimiter has come since the last slice; the next slice then begins a picture.
    bool follows_header_ = false;
};

}  // namespace

common::HostPtr<PictureScanner> make_h264_scanner(const common::Host& host) {
    return host.make<H264Scanner>(kNoIndexMessage);
}

}  // namespace splitter
