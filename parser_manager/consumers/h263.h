#pragma once

#include "parser_manager/consumers/video.h"
#include "spl/h263/headers.h"

namespace parser_manager {

/// H.263: a unit is a picture. The format has no sequence header, so each one starts a sequence.
class CEventConsumerH263 final : public demux_mp2_CEventConsumerVideo {
public:
    explicit CEventConsumerH263(SideLists& lists)
        : demux_mp2_CEventConsumerVideo(lists, PictureOrder::by_picture_type) {}

    /// Takes a picture's clock, which holds until another picture states one.
    void SetPictureClock(const SPL_H263::H263HdrPicture& picture);

    void Notify(const SPL::StreamStateHelper& source) override;
    void Reset() override;

private:
    bool FillAccessUnit(au_struct& unit) override;

    /// The open unit's.
    SPL_H263::H263HdrPicture picture_;
};

}  // namespace parser_manager
