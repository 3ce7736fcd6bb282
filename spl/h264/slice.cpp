/*
 * Reads a slice header in bitstream order, up to the deblocking offsets. Many fields have variable
 * lengths or appear only under conditions set by the PPS, the SPS or earlier fields, so even
 * values that are not kept must be read, and the steps cannot change places. Parse looks up both
 * sets first, then passes one reader through picture identity, reference lists, marking and coding
 * parameters.
 */
#include "spl/h264/slice.h"

#include "common/stream_codes.h"

namespace SPL_H264 {
namespace {

using SPL::BitstreamReader;

// 7.3.3.1 and H.7.3.3.1.1, for one list.
void SkipRefPicListModification(BitstreamReader& reader, bool is_dependent) {
    constexpr uint32_t kEndOfList = 3;
    constexpr uint32_t kLastViewModification = 5;

    if (!reader.ReadFlag()) return;
    // Values 0 to 2 have one operand, and 4 and 5 have one in a dependent view only; for others
    // just the value itself is consumed. The check of the reader ends the loop if the data runs
    // out before a 3.
    for (uint32_t idc = reader.ReadUE(); idc != kEndOfList && reader.IsOk(); idc = reader.ReadUE())
        if (idc < kEndOfList || (is_dependent && idc <= kLastViewModification)) reader.ReadUE();
}

void SkipWeightAndOffset(BitstreamReader& reader) {
    reader.ReadSE();
    reader.ReadSE();
}

}  // namespace

bool H264HdrSlice::Parse(common::Bytes unit, const ParameterSets& sets, bool reads_partition_a) {
    *this = {};
    BitstreamReader reader = ReadNalHeader(unit);
    reader.Require(common::is_one_of(nal_unit_type, NalType::slice, NalType::idr_slice, NalType::slice_extension) ||
                   (reads_partition_a && nal_unit_type == NalType::partition_a));
    if (IsDependent()) mvc.Read(reader);
    first_mb_in_slice = reader.ReadUE();
    slice_type = static_cast<Type>(reader.ReadUE(static_cast<uint32_t>(Type::undefined)));
    pic_parameter_set_id = reader.ReadUE();

    const H264HdrPictParSet* pps = sets.pps.Find(pic_parameter_set_id);
    // Without a PPS, sps stays null from the reset above, so the one check below covers both sets,
    // and *pps is dereferenced only when it was found.
    if (pps) sps = sets.FindSps(pps->seq_parameter_set_id, IsDependent());
    if (reader.Require(sps != nullptr)) {
        ReadPictureIdentity(reader, *pps);
        ReadReferenceLists(reader, *pps);
        if (nal_ref_idc != 0) ReadDecRefPicMarking(reader);
        ReadCodingParameters(reader, *pps);
    }
    return Conclude(reader);
}

void H264HdrSlice::ReadPictureIdentity(BitstreamReader& reader, const H264HdrPictParSet& pps) {
    if (sps->separate_colour_plane_flag) reader.SkipBits(2);  // colour_plane_id
    // The set holds the length less 4: a stored 0 gives 4 bits, and so frame numbers from 0 to 15.
    frame_num = reader.ReadBits(sps->log2_max_frame_num_minus4 + 4);
    if (!sps->frame_mbs_only_flag) field_pic_flag = reader.ReadFlag();
    if (field_pic_flag) bottom_field_flag = reader.ReadFlag();
    if (IsIdr()) idr_pic_id = reader.ReadUE();

    // Can only be worked out once field_pic_flag is known. For a single field the bottom deltas
    // are not read and stay 0, which CountByLsb relies on.
    const bool has_bottom_delta = pps.bottom_field_pic_order_in_frame_present_flag && !field_pic_flag;
    if (sps->pic_order_cnt_type == 0) {
        pic_order_cnt_lsb = reader.ReadBits(sps->log2_max_pic_order_cnt_lsb_minus4 + 4);
        if (has_bottom_delta) delta_pic_order_cnt_bottom = reader.ReadSE();
    } else if (sps->pic_order_cnt_type == 1 && !sps->delta_pic_order_always_zero_flag) {
        delta_pic_order_cnt[0] = reader.ReadSE();
        if (has_bottom_delta) delta_pic_order_cnt[1] = reader.ReadSE();
    }
    if (pps.redundant_pic_cnt_present_flag) redundant_pic_cnt = reader.ReadUE();
}

void H264HdrSlice::ReadReferenceLists(BitstreamReader& reader, const H264HdrPictParSet& pps) {
    constexpr uint32_t kMaxRefIdx = 31;
    constexpr uint32_t kExplicitBipred = 1;

    num_ref_idx_active_minus1 = pps.num_ref_idx_default_active_minus1;
    if (Is(Type::b)) reader.SkipBits(1);                       // direct_spatial_mv_pred_flag
    if ((IsPredictive() || Is(Type::b)) && reader.ReadFlag())  // num_ref_idx_active_override_flag
        for (size_t list = 0; list < GetListCount(); ++list)
            num_ref_idx_active_minus1[list] = reader.ReadUE(kMaxRefIdx);
    for (size_t list = 0; list < GetListCount(); ++list) SkipRefPicListModification(reader, IsDependent());
    if ((pps.weighted_pred_flag && IsPredictive()) || (pps.weighted_bipred_idc == kExplicitBipred && Is(Type::b)))
        SkipPredWeightTable(reader);
}

// 7.3.3.2
void H264HdrSlice::SkipPredWeightTable(BitstreamReader& reader) const {
    const bool has_chroma = sps->HasChromaArrays();
    reader.ReadUE();                  // luma_log2_weight_denom
    if (has_chroma) reader.ReadUE();  // chroma_log2_weight_denom
    for (size_t list = 0; list < GetListCount(); ++list) {
        // The count is stored less 1, so 1 means two references; any override must have been read
        // by now. With chroma, a reference can have up to three pairs of weight and offset: one
        // for luma and two for chroma.
        for (uint32_t i = 0; i <= num_ref_idx_active_minus1[list] && reader.IsOk(); ++i) {
            if (reader.ReadFlag()) SkipWeightAndOffset(reader);
            if (has_chroma && reader.ReadFlag()) {
                SkipWeightAndOffset(reader);
                SkipWeightAndOffset(reader);
            }
        }
    }
}

// 7.3.3.3
void H264HdrSlice::ReadDecRefPicMarking(BitstreamReader& reader) {
    // How many values follow each memory_management_control_operation.
    constexpr std::array<uint8_t, 7> kOperandCounts = {0, 1, 1, 2, 1, 0, 1};
    constexpr uint32_t kUnmarkAll = 5;

    if (IsIdr()) {
        reader.SkipBits(2);  // no_output_of_prior_pics_flag, long_term_reference_flag
        return;
    }
    if (!reader.ReadFlag()) return;  // adaptive_ref_pic_marking_mode_flag
    // Each operation is followed by its own number of operands, and a 0 ends the list: in 1, a, 3,
    // b, c, 0 the 1 takes one and the 3 takes two. With a wrong count, an operand would pass for
    // the next operation.
    for (uint32_t operation = reader.ReadUE(); operation != 0 && reader.IsOk(); operation = reader.ReadUE()) {
        has_mmco5 |= operation == kUnmarkAll;
        if (operation >= kOperandCounts.size()) continue;
        for (unsigned i = 0; i < kOperandCounts[operation]; ++i) reader.ReadUE();
    }
}

void H264HdrSlice::ReadCodingParameters(BitstreamReader& reader, const H264HdrPictParSet& pps) {
    constexpr uint32_t kDeblockingDisabled = 1;

    if (pps.entropy_coding_mode_flag && !IsIntra()) reader.ReadUE();  // cabac_init_idc
    slice_qp_delta = reader.ReadSE();
    if (Is(Type::sp)) reader.SkipBits(1);               // sp_for_switch_flag
    if (Is(Type::sp) || Is(Type::si)) reader.ReadSE();  // slice_qs_delta
    // The value is read within the condition, so it is consumed even when it is 1 and no offsets
    // follow.
    if (pps.deblocking_filter_control_present_flag && reader.ReadUE() != kDeblockingDisabled) {
        reader.ReadSE();  // slice_alpha_c0_offset_div2
        reader.ReadSE();  // slice_beta_offset_div2
    }
}

}  // namespace SPL_H264
