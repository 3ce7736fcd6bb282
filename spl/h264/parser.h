#pragma once

#include <vector>

#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/h264/probe.h"

namespace SPL_H264 {

/// The events of the two kinds of parameter sets have as their header a pointer to the stored set.
enum class E_H264StreamState : uint8_t {
    /// An SPS or a subset SPS.
    sps,
    pps,
    sei,
    slice,
    delimiter,
    filler,
    prefix,
    end_of_sequence,
};

/// Keeps the parameter sets that it has seen, also over a seek.
class H264ParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit);
    /// As OnUnit, for a NAL unit without its start code.
    SPL::BaseEvent* OnNalUnit(int64_t position, common::Bytes nal_unit);
    /// Takes the probe's sets, so that slices are recognised before the stream repeats them.
    void ImportParameterSets(const H264StreamDescriptor& probe);

private:
    SPL::BaseEvent* OnSequenceParameterSet(int64_t position, common::Bytes unit, bool is_subset);
    SPL::BaseEvent* OnSlice(int64_t position, common::Bytes unit);
    /// For the event of a unit that cannot lie between two slices of a picture.
    SPL::BaseEvent* EndPicture(SPL::BaseEvent* event);

    ParameterSets sets_;
    /// What SEI messages are read with: the latest SPS, or the latest subset SPS of a stream that has no other.
    const H264HdrSeqParSet* current_sps_ = nullptr;
    bool delimiter_or_sei_seen_ = false;
    std::vector<uint8_t> framed_unit_;

    SPL::BaseEventParser<const H264HdrSeqParSet*> sps_{E_H264StreamState::sps};
    SPL::BaseEventParser<const H264HdrPictParSet*> pps_{E_H264StreamState::pps};
    SPL::BaseEventParser<H264HdrSEI> sei_{E_H264StreamState::sei};
    SPL::BaseEventParser<H264HdrSlice> slice_{E_H264StreamState::slice};
    SPL::BaseEventParser<H264HdrAccessUD> delimiter_{E_H264StreamState::delimiter};
    SPL::BaseEventParser<H264HdrFiller> filler_{E_H264StreamState::filler};
    SPL::BaseEventParser<H264HdrPrefix> prefix_{E_H264StreamState::prefix};
    SPL::BaseEventParser<H264HdrEndOfSeq> end_of_sequence_{E_H264StreamState::end_of_sequence};
};

using H264Stream = SPL::HeaderStream<E_H264StreamState>;
using H264Processor = SPL::ParserProcessor<H264Parser, H264ParserConsumer, H264Stream>;

}  // namespace SPL_H264
