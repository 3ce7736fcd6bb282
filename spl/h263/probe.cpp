/*
 * Detects an H.263 stream from its first valid picture and the unit two places later, with Examine
 * keeping its progress in the members from one unit to the next.
 */
#include "spl/h263/probe.h"

namespace SPL_H263 {

bool H263StreamDescriptor::Probe(common::Bytes window, bool strict) {
    if (!refuted_) Walk(window);
    if (!strict) detected_ = picture.IsValid() && picture_offset_ == 0 && !refuted_;
    return detected_;
}

bool H263StreamDescriptor::Examine(common::Bytes unit, common::Bytes before) {
    if (!picture.IsValid()) {
        picture_offset_ = before.size();
        picture.Parse(unit);
        return !picture.NeedMoreData();
    }
    // The second unit only shows where the first picture ends; its own header is not parsed.
    if (GetHeaderBytes().empty()) {
        StoreHeaderBytes(before.subspan(picture_offset_));
    } else if (!refuted_) {
        H263HdrPicture third;
        detected_ = third.Parse(unit) && third.source_format == picture.source_format;
        // A header cut short decides nothing yet, so this test must come before refuted_ is set,
        // which would end the search for good.
        if (third.NeedMoreData()) return false;
        refuted_ = !detected_;
    }
    return true;
}

}  // namespace SPL_H263
