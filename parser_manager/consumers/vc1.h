#pragma once

#include "parser_manager/consumers/video.h"
#include "spl/vc1/parser.h"

namespace parser_manager {

/// VC-1: a unit is a frame, in one picture or two fields, with the sequence layer and the entry point before it.
class demux_mp2_CEventConsumerVC1 final : public demux_mp2_CEventConsumerVideo {
public:
    explicit demux_mp2_CEventConsumerVC1(SideLists& lists)
        : demux_mp2_CEventConsumerVideo(lists, PictureOrder::by_picture_type) {}

    /// Takes the frame rate of a sequence layer that is valid and states one.
    void SetSequenceHeader(const SPL_VC1::VC1HdrSequenceLayer& sequence);

    void Notify(const SPL::StreamStateHelper& source) override;
    void Reset() override;

private:
    bool FillAccessUnit(au_struct& unit) override;
    double GetFrameDuration(const au_struct& unit) const override;

    /// The open unit's.
    SPL_VC1::VC1HdrPictureLayer picture_;
};

}  // namespace parser_manager
