// Steps over the elements that hold coded audio (ISO/IEC 14496-3 4.4.2). None states its length, so the only way to
// what follows one is through every codeword in it.
#pragma once

#include "spl/aac/tables.h"

namespace SPL_AAC {

struct ChannelSyntax {
    AudioObjectType object_type;
    const BandLayout& bands;
};

// Both begin after the id_syn_ele and mark illegal syntax in the reader. They answer whether it stands at the next
// element, which it also does not after gain control: that is legal, but not read.

/// A single_channel_element or an lfe_channel_element.
bool SkipSingleChannelElement(SPL::BitstreamReader& reader, const ChannelSyntax& syntax);
bool SkipChannelPairElement(SPL::BitstreamReader& reader, const ChannelSyntax& syntax);

}  // namespace SPL_AAC
