#pragma once

#include "parser_manager/consumers/video.h"
#include "spl/ves/probe.h"

namespace parser_manager {

/// MPEG-1 and MPEG-2 video: a unit is a frame picture or two field pictures, with the headers before it.
class demux_mp2_CEventConsumerVES final : public demux_mp2_CEventConsumerVideo {
public:
    explicit demux_mp2_CEventConsumerVES(SideLists& lists)
        : demux_mp2_CEventConsumerVideo(lists, PictureOrder::by_temporal_reference) {}

    /// Takes the probe's sequence headers, so that pictures count before the stream repeats them.
    void InitFromDescriptor(const SPL_VES::VESStreamDetector& probe);

    void Notify(const SPL::StreamStateHelper& source) override;
    void Reset() override;

private:
    void OnSequenceHeader(const SPL_VES::VESSeqHdr& header, int64_t position);
    void OnSequenceExtension(const SPL_VES::VESSeqExt& extension);
    void OnGop(const SPL_VES::VESGop& header, int64_t position);
    void OnPictureHeader(const SPL_VES::VESPictureHdr& header, int64_t position);
    bool IsSecondField(const SPL_VES::VESPictureHdr& header) const;

    bool FillAccessUnit(au_struct& unit) override;
    void FillGop(au_struct& unit);
    double GetFrameDuration(const au_struct& unit) const override;

    /// As the sequence header has it, without the extension.
    double coded_frame_rate_ = 0;
    bool in_sequence_ = false;
    SPL_VES::VESSeqExt sequence_extension_;
    SPL_VES::VESGop gop_;
    /// The open unit's first picture, and the extension of its last.
    SPL_VES::VESPictureHdr picture_;
    SPL_VES::VESPictureCodingExt coding_extension_;
    bool has_second_field_ = false;
    /// The time of the group's first picture in presentation order, until that picture comes.
    int64_t gop_timecode_ = common::kNoTime;
};

}  // namespace parser_manager
