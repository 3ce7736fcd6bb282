#pragma once

#include "spl/base/processor.h"
#include "spl/base/recogniser.h"
#include "spl/h264/scanner.h"
#include "spl/hevc/sei.h"
#include "spl/hevc/slice.h"

namespace SPL_HEVC {

class HEVCStreamDescriptor;

/// The header of a parameter set's event is a pointer to the stored set.
enum class _tagEventHEVCStreamState : uint8_t { vps, sps, pps, sei, access_unit_delimiter, slice };

/// Keeps its parameter sets over a reset. Slices and SEI count once there is a set of each kind.
class HEVCParserConsumer : public SPL::BaseParserConsumer {
public:
    void ImportParameterSets(const HEVCStreamDescriptor& probe);
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit);

private:
    SPL::BaseEvent* OnSei(int64_t position, common::Bytes unit);
    bool HasAllKindsOfSets() const { return !sets_.vps.IsEmpty() && !sets_.sps.IsEmpty() && !sets_.pps.IsEmpty(); }

    ParameterSets sets_;
    SPL::BaseEventParser<const THEVCHdrVPS*> vps_{_tagEventHEVCStreamState::vps};
    SPL::BaseEventParser<const THEVCHdrSPS*> sps_{_tagEventHEVCStreamState::sps};
    SPL::BaseEventParser<const THEVCHdrPPS*> pps_{_tagEventHEVCStreamState::pps};
    SPL::BaseEventParser<THEVCHdrSEI> sei_{_tagEventHEVCStreamState::sei};
    SPL::BaseEventParser<THEVCHdrAUD> delimiter_{_tagEventHEVCStreamState::access_unit_delimiter};
    SPL::BaseEventParser<THEVCHdrSlice> slice_{_tagEventHEVCStreamState::slice};
};

using HEVCStream = SPL::HeaderStream<_tagEventHEVCStreamState>;
using HEVCProcessor = SPL::ParserProcessor<SPL_H264::H264Parser, HEVCParserConsumer, HEVCStream>;

}  // namespace SPL_HEVC
