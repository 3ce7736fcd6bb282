#include "spl/ves/probe.h"

#include <utility>

namespace SPL_VES {

bool VESStreamDetector::Probe(common::Bytes window, bool strict) {
    scanner_.ExtendData(window);
    for (common::Bytes unit; !coding_extension.IsValid() && !(unit = scanner_.FindNext()).empty();) {
        // The headers end where the next unit starts. With a sequence header at 0, its extension
        // at 12 and a GOP at 22, the end moves to 12 and then to 22.
        if (std::exchange(follows_header_, false)) headers_end_ = scanner_.GetUnitOffset();
        const SPL::BaseEvent* event = recogniser_.OnUnit(0, unit, strict);
        const bool is_header = event && event->GetKind() == SPL::BaseEvent::Kind::unit;
        if (event && !is_header && scanner_.WaitForMore()) break;
        past_picture_header_ = detected_;
        if (is_header) {
            OnHeader(*event, window);
        } else {
            // An unrecognised unit ends the attempt, which then restarts at a sequence header.
            in_sequence_ = false;
        }
    }
    // MPEG-2 tells the field order in the unit after the picture header.
    return detected_ && (past_picture_header_ || !sequence_extension.IsValid());
}

void VESStreamDetector::OnHeader(const SPL::BaseEvent& event, common::Bytes window) {
    using State = E_VESStreamState;
    const auto state = event.GetState<State>();
    if (detected_) {
        if (state == State::picture_coding_extension) coding_extension = event.GetHeader<VESPictureCodingExt>();
    } else if (!in_sequence_) {
        if (state != State::sequence_header) return;
        sequence_header = event.GetHeader<VESSeqHdr>();
        // An extension from a failed attempt must not make this sequence count as MPEG-2.
        sequence_extension.Reset();
        headers_begin_ = scanner_.GetUnitOffset();
        in_sequence_ = follows_header_ = true;
    } else if (state == State::sequence_extension && headers_end_ == scanner_.GetUnitOffset()) {
        sequence_extension = event.GetHeader<VESSeqExt>();
        follows_header_ = true;
    } else if (state == State::sequence_display_extension) {
        follows_header_ = true;
    } else if (state == State::picture_header) {
        picture_header = event.GetHeader<VESPictureHdr>();
        in_sequence_ = false;
        // A B or D picture is not enough, so the search goes on.
        detected_ = picture_header.picture_coding_type <= PictureType::p;
        if (detected_) StoreHeaderBytes(window.subspan(headers_begin_, headers_end_ - headers_begin_));
    } else if (state == State::sequence_end || state == State::picture_coding_extension) {
        in_sequence_ = false;
    }
}

}  // namespace SPL_VES
