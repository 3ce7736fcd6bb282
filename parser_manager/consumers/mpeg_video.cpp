/*
 * Assembles MPEG-1 and MPEG-2 video units from sequence, group and picture headers and their
 * extensions. Notify stores each header as it arrives; a picture header opens a new picture unless
 * IsSecondField finds that it completes the open one. FillAccessUnit combines the stored headers,
 * and a group's time code waits in `gop_timecode_` for the picture that is shown first.
 */
#include "parser_manager/consumers/mpeg_video.h"

#include <utility>

#include "parser_manager/consumers/mpeg_header_classes.h"

namespace parser_manager {

using namespace SPL_VES;

void demux_mp2_CEventConsumerVES::InitFromDescriptor(const VESStreamDetector& probe) {
    // Without a sequence header in the probe, groups and pictures are ignored until the stream
    // brings one.
    if (!probe.sequence_header.IsValid()) return;
    in_sequence_ = true;
    coded_frame_rate_ = probe.sequence_header.GetFrameRate();
    OnSequenceExtension(probe.sequence_extension);
}

void demux_mp2_CEventConsumerVES::Notify(const SPL::StreamStateHelper& source) {
    const SPL::BaseEvent& event = source.GetCurrentEvent();
    switch (event.GetState<E_VESStreamState>()) {
        case E_VESStreamState::sequence_header:
            OnSequenceHeader(event.GetHeader<VESSeqHdr>(), event.GetPosition());
            break;
        case E_VESStreamState::sequence_extension: OnSequenceExtension(event.GetHeader<VESSeqExt>()); break;
        case E_VESStreamState::gop: OnGop(event.GetHeader<VESGop>(), event.GetPosition()); break;
        case E_VESStreamState::picture_header:
            OnPictureHeader(event.GetHeader<VESPictureHdr>(), event.GetPosition());
            break;
        case E_VESStreamState::picture_coding_extension:
            // Arrives after its picture header, so while OnPictureHeader runs, this still
            // describes the picture before.
            coding_extension_ = event.GetHeader<VESPictureCodingExt>();
            break;
        default: break;
    }
}

// `in_sequence_` and the sequence extension stay, so pictures count at once after a reset, before
// another sequence header.
void demux_mp2_CEventConsumerVES::Reset() {
    demux_mp2_CEventConsumerVideo::Reset();
    picture_.Reset();
    coding_extension_.Reset();
    gop_timecode_ = common::kNoTime;
}

void demux_mp2_CEventConsumerVES::OnSequenceHeader(const VESSeqHdr& header, int64_t position) {
    OnHeaderOfClass(position, kSequenceClass, kSequenceClass);
    in_sequence_ = true;
    pending_flags_ |= AU_SEQUENCE_START;
    coded_frame_rate_ = header.GetFrameRate();
    // Holds until a sequence extension refines it; MPEG-1 has none.
    frame_duration_ = common::period_of(coded_frame_rate_);
}

void demux_mp2_CEventConsumerVES::OnSequenceExtension(const VESSeqExt& extension) {
    sequence_extension_ = extension;
    // Starts from the coded rate rather than the current duration, so a repeated extension does
    // not scale the rate twice. The probe may pass an extension that is not valid, and then the
    // coded rate stands.
    frame_duration_ =
        common::period_of(extension.IsValid() ? extension.ExtendFrameRate(coded_frame_rate_) : coded_frame_rate_);
}

void demux_mp2_CEventConsumerVES::OnGop(const VESGop& header, int64_t position) {
    if (!in_sequence_) return;
    OnHeaderOfClass(position, kGopClass, kGopClass);
    gop_ = header;
    pending_flags_ |= AU_GOP_START;
}

void demux_mp2_CEventConsumerVES::OnPictureHeader(const VESPictureHdr& header, int64_t position) {
    if (!in_sequence_ || header.picture_coding_type == PictureType::d) return;
    has_second_field_ = IsSecondField(header);
    // The second field leaves `picture_` and the header position as the first field set them, so
    // the unit keeps the first field's type.
    if (has_second_field_) return;
    OnHeaderOfClass(position, kPictureClass + 1, kPictureClass);
    picture_ = header;
    picture_header_position_ = position;
}

bool demux_mp2_CEventConsumerVES::IsSecondField(const VESPictureHdr& header) const {
    return picture_.IsValid() && !has_second_field_ && coding_extension_.IsValid() &&
           coding_extension_.picture_structure != VESPictureCodingExt::kFramePicture &&
           header.temporal_reference == picture_.temporal_reference &&
           header.picture_coding_type >= picture_.picture_coding_type;
}

bool demux_mp2_CEventConsumerVES::FillAccessUnit(au_struct& unit) {
    if (!picture_.IsValid()) return false;
    picture_.Reset();

    const PictureType type = picture_.picture_coding_type;
    unit.flags = type == PictureType::i ? AU_I_PICTURE : type == PictureType::p ? AU_P_PICTURE : AU_B_PICTURE;
    unit.temporal_ref = static_cast<int16_t>(picture_.temporal_reference);
    if (coding_extension_.IsValid()) {
        if (coding_extension_.repeat_first_field) unit.flags |= AU_REPEAT_FIELD;
        if (coding_extension_.top_field_first) unit.flags |= AU_TOP_FIELD_FIRST;
        unit.flags |= coding_extension_.progressive_frame ? AU_PROGRESSIVE : AU_INTERLACED;
        // Relies on PictureStructure having the same values as the coded field.
        unit.structure = static_cast<PictureStructure>(coding_extension_.picture_structure);
    } else {
        unit.flags |= AU_PROGRESSIVE;
    }

    // Must come after the assignment to `unit.flags` above, since FillGop adds flags of its own.
    if ((pending_flags_ & AU_GOP_START) != 0) FillGop(unit);
    if (gop_timecode_ >= 0 && picture_.temporal_reference == 0) {
        unit.flags |= AU_TIMECODE;
        unit.timecode = std::exchange(gop_timecode_, common::kNoTime);
    }
    return true;
}

void demux_mp2_CEventConsumerVES::FillGop(au_struct& unit) {
    constexpr int64_t kNtscFrameDuration = 900'900;

    unit.tc = {gop_.time_code_hours, gop_.time_code_minutes, gop_.time_code_seconds, gop_.time_code_pictures};
    if (gop_.drop_frame_flag) unit.flags |= AU_DROP_FRAME;
    if (gop_.closed_gop) unit.flags |= AU_CLOSED_GOP;
    if (frame_duration_ <= 0) return;

    // Time codes number whole frames, so 29.97 frames per second counts as 30. A code of one
    // minute and 4 pictures gives 60 * 30 + 4 = 1804 frames, less the numbers skipped in
    // drop-frame counting, and the product with the exact duration is the time.
    int64_t frames = unit.tc.whole_seconds() * common::rounded(common::kTicksPerSecond / frame_duration_);
    if (gop_.drop_frame_flag && common::rounded(frame_duration_) == kNtscFrameDuration)
        frames -= unit.tc.dropped_frames();
    gop_timecode_ = common::truncated(static_cast<double>(frames + unit.tc.frames) * frame_duration_);
}

// ISO/IEC 13818-2 6.3.10, on repeat_first_field.
double demux_mp2_CEventConsumerVES::GetFrameDuration(const au_struct& unit) const {
    if (!sequence_extension_.IsValid() || !unit.has(AU_REPEAT_FIELD)) return frame_duration_;
    // In a progressive sequence the repeat applies to whole frames, so the picture is shown two or
    // three times.
    if (sequence_extension_.progressive_sequence) return (unit.has(AU_TOP_FIELD_FIRST) ? 3 : 2) * frame_duration_;
    // A repeated field makes three fields out of a progressive frame's two, hence 1.5.
    return unit.has(AU_PROGRESSIVE) ? 1.5 * frame_duration_ : frame_duration_;
}

}  // namespace parser_manager
