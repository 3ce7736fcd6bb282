/*
 * Parses MPEG audio frame headers and picks those that are frames of the stream. The first frame,
 * and each that directly continues the last one taken in the same format, is announced on its own
 * header; others are checked against what comes after them. A refused frame leaves that reference
 * as it was.
 */
#include "spl/aes/parser.h"

#include "common/clock.h"

namespace SPL_AES {

bool AESHdr::Parse(common::Bytes unit) {
    if (unit.size() < kSize) return Wait();
    bits = common::read_be32(unit.data());
    return is_legal() && bit_rate() != 0 ? Accept() : Refuse();
}

bool AESHdr::Differs(const AESHdr& a, const AESHdr& b) {
    // A header that is not valid differs from everything, itself included.
    return !a.IsValid() || !b.IsValid() || a.copyright() != b.copyright() || a.original() != b.original() ||
           a.layer() != b.layer() || a.version() != b.version();
}

bool AESHdr::IsSameFormat(const AESHdr& a, const AESHdr& b) {
    return a.version() == b.version() && a.layer() == b.layer() && a.sample_rate() == b.sample_rate();
}

SPL::BaseEvent* AESParserConsumer::OnUnit(int64_t position, common::Bytes unit) {
    SPL::BaseEvent* event = Recognise(frame_, position, unit);
    if (event != &frame_) return event;
    const AESHdr& frame = frame_.header;
    const bool is_other_kind = last_.IsValid() && !AESHdr::IsSameFormat(last_, frame);
    // After a frame of 417 bytes taken at 1000, one at 1417 follows directly, while one at 1545
    // has to be confirmed by a header at 1962.
    const bool follows_other_bytes = last_.IsValid() && position != last_end_;
    if (is_other_kind || follows_other_bytes) {
        AESHdr next;
        if (!next.Parse(common::drop(unit, frame.GetFrameSize()))) {
            if (!next.NeedMoreData()) return nullptr;
            if (!has_ended_) return &need_more_data_;
            if (is_other_kind || unit.size() < frame.GetFrameSize()) return nullptr;
        } else if (!AESHdr::IsSameFormat(frame, next)) {
            // The comparison is with this frame, not with the last one taken, so that a stream can
            // change its format.
            return nullptr;
        }
    }
    last_ = frame;
    last_end_ = position + static_cast<int64_t>(frame.GetFrameSize());
    frame_.SetSkip(frame.GetFrameSize());
    return event;
}

double AESHdr::GetDuration() const {
    return common::period_of(sample_rate()) * samples_per_frame();
}

}  // namespace SPL_AES
