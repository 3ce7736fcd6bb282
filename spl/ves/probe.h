#pragma once

#include "spl/base/detector.h"
#include "spl/ves/parser.h"

namespace SPL_VES {

/// Looks for a sequence header that an I or a P picture follows.
class VESStreamDetector : public SPL::BaseStreamDetector {
public:
    bool Probe(common::Bytes window, bool strict);

    // What has been parsed so far, whether or not that was enough.
    VESSeqHdr sequence_header;
    VESSeqExt sequence_extension;
    VESPictureHdr picture_header;
    VESPictureCodingExt coding_extension;

private:
    void OnHeader(const SPL::BaseEvent& event, common::Bytes window);

    VESParser scanner_;
    VESParserConsumer recogniser_;
    bool in_sequence_ = false;
    bool past_picture_header_ = false;
    // The decoder's headers in the window. Their end is the start of whatever follows the last of them.
    size_t headers_begin_ = 0;
    size_t headers_end_ = 0;
    bool follows_header_ = false;
};

}  // namespace SPL_VES
