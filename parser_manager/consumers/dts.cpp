#include "parser_manager/consumers/dts.h"

#include <cstdio>

#include "spl/dts/frame.h"

namespace parser_manager {

void demux_mp2_CEventConsumerDTS::Notify(const SPL::StreamStateHelper& source) {
    constexpr uint32_t kUsualSampleCount = 512;

    const SPL::BaseEvent& event = source.GetCurrentEvent();
    NoteHeader(event.GetPosition());
    EmitAccessUnit(event.GetPosition());
    const uint32_t samples = event.GetHeader<SPL_DTS::DTSHdr>().GetSampleCount();
    if (samples != kUsualSampleCount) std::printf("DTS frame sample count %d\n", static_cast<int>(samples));
}

void demux_mp2_CEventConsumerDTS_HD::Notify(const SPL::StreamStateHelper& source) {
    const SPL::BaseEvent& event = source.GetCurrentEvent();
    const auto& frame = event.GetHeader<SPL_DTS::DTSHDFrame>();
    // When a piece of payload ends between two substreams, the parser reports those behind the cut as a frame.
    const bool continues_unit =
        HasSeenHeader() && !frame.core.IsValid() && frame.FirstValidSubStream().nExtSSIndex > last_substream_;
    last_substream_ = 0;
    for (const SPL_DTS::DTSHDSubStreamHeader& substream : frame.substreams)
        if (substream.IsValid()) last_substream_ = substream.nExtSSIndex;
    if (continues_unit) return;
    NoteHeader(event.GetPosition());
    EmitAccessUnit(event.GetPosition());
}

}  // namespace parser_manager
