#pragma once

#include "spl/h264/parameter_sets.h"

namespace SPL_H264 {

/// slice_header (ITU-T H.264 7.3.3), without slice_group_change_cycle. What the slice does not carry is 0.
struct H264HdrSlice : H264HdrNU {
    /// Table 7-6. The last is not defined there, and is let through.
    enum class Type : uint8_t { p, b, i, sp, si, all_p, all_b, all_i, all_sp, all_si, undefined };

    /// Slice data partition A begins with a slice header too; only with `reads_partition_a` is it read.
    bool Parse(common::Bytes unit, const ParameterSets& sets, bool reads_partition_a = false);

    /// Whether it belongs to a view other than the base view.
    bool IsDependent() const { return nal_unit_type == NalType::slice_extension; }
    bool IsIdr() const { return nal_unit_type == NalType::idr_slice || (IsDependent() && !mvc.non_idr_flag); }
    /// Whether the type is `type`, one of the first five, or says that all the picture's slices are of that type.
    bool Is(Type type) const {
        return slice_type == type || static_cast<int>(slice_type) == static_cast<int>(type) + kTypeCount;
    }

    /// The set that it was parsed with, which a later one with the same id overwrites.
    const H264HdrSeqParSet* sps = nullptr;
    /// Set by the recogniser: a delimiter or an SEI unit has come since the slice before.
    bool follows_delimiter_or_sei = false;

    MvcExtension mvc;
    uint32_t first_mb_in_slice = 0;
    Type slice_type = Type::p;
    uint32_t pic_parameter_set_id = 0;
    uint32_t frame_num = 0;
    bool field_pic_flag = false;
    bool bottom_field_flag = false;
    uint32_t idr_pic_id = 0;
    uint32_t pic_order_cnt_lsb = 0;
    int32_t delta_pic_order_cnt_bottom = 0;
    std::array<int32_t, 2> delta_pic_order_cnt{};
    uint32_t redundant_pic_cnt = 0;
    /// For the lists 0 and 1.
    std::array<uint32_t, 2> num_ref_idx_active_minus1{};
    /// A memory_management_control_operation is 5.
    bool has_mmco5 = false;
    int32_t slice_qp_delta = 0;

private:
    static constexpr int kTypeCount = 5;

    bool IsIntra() const { return Is(Type::i) || Is(Type::si); }
    bool IsPredictive() const { return Is(Type::p) || Is(Type::sp); }
    size_t GetListCount() const { return Is(Type::b) ? 2 : IsIntra() ? 0 : 1; }

    void ReadPictureIdentity(SPL::BitstreamReader& reader, const H264HdrPictParSet& pps);
    void ReadReferenceLists(SPL::BitstreamReader& reader, const H264HdrPictParSet& pps);
    void SkipPredWeightTable(SPL::BitstreamReader& reader) const;
    void ReadDecRefPicMarking(SPL::BitstreamReader& reader);
    void ReadCodingParameters(SPL::BitstreamReader& reader, const H264HdrPictParSet& pps);
};

}  // namespace SPL_H264
