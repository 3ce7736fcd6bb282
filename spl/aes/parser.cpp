#include "spl/aes/parser.h"

#include "common/clock.h"

namespace SPL_AES {

bool AESHdr::Parse(common::Bytes unit) {
    if (unit.size() < kSize) return Wait();
    bits = common::read_be32(unit.data());
    return is_legal() && bit_rate() != 0 ? Accept() : Refuse();
}

bool AESHdr::Differs(const AESHdr& a, const AESHdr& b) {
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
    if (last_.IsValid() && !AESHdr::IsSameFormat(last_, frame)) {
        AESHdr next;
        if (!next.Parse(common::drop(unit, frame.GetFrameSize())))
            return next.NeedMoreData() ? &need_more_data_ : nullptr;
        if (!AESHdr::IsSameFormat(frame, next)) return nullptr;
    }
    last_ = frame;
    frame_.SetSkip(frame.GetFrameSize());
    return event;
}

double AESHdr::GetDuration() const {
    return common::period_of(sample_rate()) * samples_per_frame();
}

}  // namespace SPL_AES
