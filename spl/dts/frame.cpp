/*
 * Assembles a DTS-HD frame from a core and extension substreams that lie back to back. Parse steps
 * from element to element, and TakeCore or TakeSubStream either stores the header it finds or says
 * why the frame cannot go on with it. The stored headers are the only record of progress: their
 * sizes add up to the offset of the next element. The value getters prefer the core to the
 * substreams.
 */
#include "spl/dts/frame.h"

#include <algorithm>

namespace SPL_DTS {
namespace {

using common::Bytes;

constexpr size_t kChunkIdSize = 8;

}  // namespace

bool IsDtsHdChunkId(Bytes bytes) {
    constexpr std::string_view kIds[] = {"DTSHDHDR", "FILEINFO", "CORESSMD", "EXTSS_MD", "AUPR-HDR",
                                         "AUPRINFO", "NAVI-TBL", "BITSHVTB", "STRMDATA", "TIMECODE",
                                         "BUILDVER", "BLACKOUT", "BRANCHPT"};
    // Every identifier has eight characters, so shorter input matches none.
    const std::string_view id(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kChunkIdSize));
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

bool DTSHDFrame::Parse(Bytes unit, Extent extent) {
    core.Reset();
    for (DTSHDSubStreamHeader& substream : substreams) substream.Reset();

    Next next = Next::element;
    while (next == Next::element) {
        // The size so far is also the offset of the next element. It starts at 0 and grows with
        // each header taken, so an element must be here in full before the one behind it is looked
        // at.
        if (unit.size() < GetFrameSize()) return Wait();
        const Bytes rest = unit.subspan(GetFrameSize());
        // A core alone never ends here: it is accepted only once the header of another frame
        // follows it.
        if (HasSubStream() && (extent == Extent::first_substream || rest.empty() || IsDtsHdChunkId(rest)))
            return Accept();
        if (rest.size() < kChunkIdSize) return Wait();
        next = DTSHdr::IsSyncWord(rest.data()) ? TakeCore(rest) : TakeSubStream(rest);
    }
    if (next == Next::need_more_data) return Wait();
    // A frame that would be whole if the data ended with it is not spoilt by damage behind it.
    return next == Next::next_frame || (next == Next::damage && HasSubStream()) ? Accept() : Refuse();
}

DTSHDFrame::Next DTSHDFrame::TakeCore(Bytes element) {
    DTSHdr header;
    if (!header.Parse(element)) return header.NeedMoreData() ? Next::need_more_data : Next::damage;
    // Asked only after the header has parsed, so a chance sync word does not end the frame.
    if (core.IsValid()) return Next::next_frame;
    // Substreams before a core are the tail of a frame whose start is missing.
    if (HasSubStream()) return Next::out_of_order;
    core = header;
    return Next::element;
}

DTSHDFrame::Next DTSHDFrame::TakeSubStream(Bytes element) {
    DTSHDSubStreamHeader header;
    if (!header.Parse(element)) return header.NeedMoreData() ? Next::need_more_data : Next::damage;
    // The lowest index present marks the start of a frame. After 0 and 2, another 0 begins the
    // next frame and another 2 is out of order; after 1, a 0 is out of order too.
    if (const DTSHDSubStreamHeader& first = FirstValidSubStream(); first.IsValid()) {
        if (header.nExtSSIndex == first.nExtSSIndex) return Next::next_frame;
        if (header.nExtSSIndex < first.nExtSSIndex || substreams[header.nExtSSIndex].IsValid())
            return Next::out_of_order;
    }
    // The index was read from 2 bits, so it fits the four places.
    substreams[header.nExtSSIndex] = header;
    return Next::element;
}

size_t DTSHDFrame::GetFrameSize() const {
    size_t size = core.IsValid() ? core.GetFrameSize() : 0;
    for (const DTSHDSubStreamHeader& substream : substreams)
        if (substream.IsValid()) size += substream.nuExtSSFsize;
    return size;
}

const DTSHDSubStreamHeader& DTSHDFrame::FirstValidSubStream() const {
    for (const DTSHDSubStreamHeader& substream : substreams)
        if (substream.IsValid()) return substream;
    // Invalid at this point, which is how HasSubStream learns that there is none.
    return substreams.front();
}

uint32_t DTSHDFrame::GetSampleRate() const {
    // With a core at 48000 Hz and an extension at 96000 Hz the answer is 48000.
    return core.IsValid() ? core.sample_rate : FirstValidSubStream().GetSampleRate();
}

uint32_t DTSHDFrame::GetSampleCount() const {
    return core.IsValid() ? core.GetSampleCount() : FirstValidSubStream().GetSampleCount();
}

uint32_t DTSHDFrame::GetBitsPerSample() const {
    return core.IsValid() ? core.GetBitsPerSample() : FirstValidSubStream().GetBitsPerSample();
}

uint32_t DTSHDFrame::GetBitRate() const {
    return core.IsValid() ? core.bit_rate : FirstValidSubStream().GetBitRate();
}

}  // namespace SPL_DTS
