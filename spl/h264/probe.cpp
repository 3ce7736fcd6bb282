/*
 * Detects an H.264 stream in a window of bytes by moving awaited_ forward: from a sequence
 * parameter set to a PPS, to the first unit that is not a PPS, and last to a slice. Units from the
 * scanner go to the handler of their type, which files sets in sets_ and may advance the state. A
 * false answer means that the unit is incomplete, and ends the search if the scanner is to wait
 * for more.
 */
#include "spl/h264/probe.h"

namespace SPL_H264 {
namespace {

/// The messages that describe the layers or views of a whole stream, and so belong with its parameter sets.
bool DescribesStream(const H264HdrSEI& sei) {
    constexpr uint32_t kScalabilityInfo = 24;
    constexpr uint32_t kViewScalabilityInfo = 38;
    constexpr uint32_t kMultiviewSceneInfo = 39;
    return sei.HasPayloadType(kScalabilityInfo) || sei.HasPayloadType(kViewScalabilityInfo) ||
           sei.HasPayloadType(kMultiviewSceneInfo);
}

}  // namespace

bool H264StreamDescriptor::Probe(common::Bytes window, bool strict) {
    scanner_.ExtendData(window);
    for (common::Bytes unit; !detected_ && !(unit = scanner_.FindNext()).empty();)
        if (!OnUnit(window, unit) && scanner_.WaitForMore()) break;
    if (!strict && awaited_ == Awaited::slice) detected_ = true;
    return detected_;
}

bool H264StreamDescriptor::OnUnit(common::Bytes window, common::Bytes unit) {
    if (!SPL_NAL::HasNalHeader(unit)) return false;
    const NalType type = NalTypeOf(unit);
    // The start codes of other formats pass for parameter sets now and then, but not for all that lies in between.
    if (awaited_ >= Awaited::end_of_headers && !H264HdrNU().Parse(unit)) {
        StartOver();
        return true;
    }
    // The first unit other than a PPS closes the headers. With an SPS at 0, a PPS at 30 and a
    // slice at 40, bytes 0 to 39 are stored. The state changes before the switch, so that this
    // same unit can already be tried as the slice.
    if (awaited_ == Awaited::end_of_headers && type != NalType::pps) {
        headers_end_ = scanner_.GetUnitOffset();
        StoreHeaderBytes(window.first(headers_end_).subspan(*headers_begin_));
        awaited_ = Awaited::slice;
    }
    switch (type) {
        case NalType::sps: return OnSequenceParameterSet(unit);
        case NalType::subset_sps: return OnSubsetSequenceParameterSet(unit);
        case NalType::pps: return OnPictureParameterSet(unit);
        case NalType::sei: return OnSei(unit);
        default:
            if (awaited_ != Awaited::slice) return true;
            detected_ = slice.Parse(unit, sets_);
            return !slice.NeedMoreData();
    }
}

bool H264StreamDescriptor::OnSequenceParameterSet(common::Bytes unit) {
    const H264HdrSeqParSet* set = sets_.sps.Parse(unit);
    if (!set) return !sets_.sps.NeedMoreData();
    if (awaited_ == Awaited::sps) BeginSequence(*set);
    return true;
}

bool H264StreamDescriptor::OnSubsetSequenceParameterSet(common::Bytes unit) {
    const H264HdrSubSetSeqParSet* set = sets_.subset_sps.Parse(unit);
    if (!set) return !sets_.subset_sps.NeedMoreData();
    if (!subset_sps.IsValid()) subset_sps = *set;
    if (awaited_ == Awaited::sps) BeginSequence(*set);
    return true;
}

bool H264StreamDescriptor::OnPictureParameterSet(common::Bytes unit) {
    if (awaited_ == Awaited::sps) return true;
    if (!sets_.pps.Parse(unit)) return !sets_.pps.NeedMoreData();
    if (awaited_ == Awaited::pps) awaited_ = Awaited::end_of_headers;
    return true;
}

bool H264StreamDescriptor::OnSei(common::Bytes unit) {
    if (awaited_ == Awaited::sps) {
        H264HdrSEI leading;
        // Each such message moves the start forward, so the last one before the SPS counts.
        // BeginSequence falls back on the offset of the SPS only if there was none.
        if (leading.Parse(unit, nullptr) && DescribesStream(leading)) headers_begin_ = scanner_.GetUnitOffset();
        return !leading.NeedMoreData();
    }
    if (awaited_ != Awaited::slice || scanner_.GetUnitOffset() != headers_end_) return true;
    sei.Parse(unit, &sps);
    return !sei.NeedMoreData();
}

void H264StreamDescriptor::BeginSequence(const H264HdrSeqParSet& first) {
    sps = first;
    sps_offset_ = scanner_.GetUnitOffset();
    if (!headers_begin_) headers_begin_ = sps_offset_;
    awaited_ = Awaited::pps;
}

void H264StreamDescriptor::StartOver() {
    // The reset below covers the whole object, scanner included, so this copy is what lets the
    // search go on from where it was.
    const H264Parser scanner = scanner_;
    *this = {};
    scanner_ = scanner;
}

}  // namespace SPL_H264
