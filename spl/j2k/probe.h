#pragma once

#include "spl/base/unit_detector.h"
#include "spl/j2k/parser.h"

namespace SPL_J2K {

/// Looks for two codestreams in a row whose SIZ segments are of one length. The header bytes are the whole first one.
class J2kStreamDescriptor final : public SPL::UnitDetector<J2kParser> {
public:
    /// Without `strict` a codestream that no other follows is enough.
    bool Probe(common::Bytes window, bool strict);

    /// That of the first codestream.
    J2kHdrSIZ siz;

private:
    bool Examine(common::Bytes unit, common::Bytes before) override;

    size_t codestream_offset_ = 0;
    bool has_mismatch_ = false;
};

}  // namespace SPL_J2K
