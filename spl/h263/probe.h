#pragma once

#include "spl/base/unit_detector.h"
#include "spl/h263/parser.h"

namespace SPL_H263 {

/// Looks for a picture whose source format comes again two pictures later. Only the first picture gets that chance:
/// the probe also runs on other formats' streams, where enough tries would find the short start code by accident.
class H263StreamDescriptor final : public SPL::UnitDetector<H263Parser> {
public:
    /// Without `strict` the picture must be at the front of the window, and the others need not be there.
    bool Probe(common::Bytes window, bool strict);

    /// The first picture.
    H263HdrPicture picture;

private:
    bool Examine(common::Bytes unit, common::Bytes before) override;

    size_t picture_offset_ = 0;
    bool refuted_ = false;
};

}  // namespace SPL_H263
